// Screen captures: the splash, the lobby and the hero selection screen.
#include "diagnostics/shot_modes.h"
#include "platform/scene_tree.h"
#include "screens/hero_select.h"
#include "screens/lobby.h"
#include "screens/splash.h"
#include "shell/main_root.h"

namespace game {

using namespace plat;

template <class T> static T* open_screen(Main& m, std::unique_ptr<T> s) {
    T* raw = s.get();
    m.current = Ref<Object>(raw);
    m.add_child(std::move(s));
    return raw;
}

static Task mode_splash(Main& m) {
    auto s = std::make_unique<Splash>();
    s->demo_mode = "splash";
    open_screen(m, std::move(s));
    co_await m._wait(2.0);
    co_await m._capture("splash");
}

static Task mode_lobby(Main& m) {
    open_screen(m, std::make_unique<Lobby>());
    co_await m._wait(1.4);
    co_await m._wait(1.0);
    co_await m._capture("lobby");
}

static Task mode_map(Main& m) {
    Lobby* l = open_screen(m, std::make_unique<Lobby>());
    co_await m._wait(1.4);
    l->_open_map_select();
    co_await m._wait(1.0);
    co_await m._capture("map");
}

static Task mode_select(Main& m) {
    open_screen(m, std::make_unique<HeroSelect>());
    co_await m._wait(3.2);
    co_await m._capture("select");
}

void register_screen_modes() {
    register_shot_mode("splash", mode_splash);
    register_shot_mode("lobby", mode_lobby);
    register_shot_mode("map", mode_map);
    register_shot_mode("select", mode_select);
}

} // namespace game
