#pragma once
// The smallest root a diagnostic run can work with: one current screen at most.
#include <memory>
#include "diagnostics/run_context.h"
#include "platform/object.h"

struct BareRoot : plat::Object, game::RootAccess {
    plat::Ref<plat::Object> screen;
    plat::Object* root_object() override { return this; }
    plat::Object* current_screen() const override { return screen.get(); }
    void show_screen(std::unique_ptr<plat::Object> s) override {
        if (plat::Object* old = screen.get()) old->queue_free();
        screen = plat::Ref<plat::Object>(s.get());
        add_child(std::move(s));
    }
    void clear_screen() override {
        if (plat::Object* old = screen.get()) old->queue_free();
        screen.reset();
    }
    void goto_lobby(bool) override {}
};
