#pragma once
// Input events. Real and synthetic input travel the same path: the window layer and the
// diagnostic runs both push events into the tree's queue.
#include <glm/vec2.hpp>

namespace plat {

enum class InputType { Touch, Drag, MouseMotion, MouseButton, Key };

struct InputEvent {
    InputType type = InputType::Touch;
    int index = 0;            // finger (touch, drag)
    glm::vec2 position{0.0f}; // drawable pixels of the window; Gui::window_to_canvas maps them to canvas units
    glm::vec2 relative{0.0f}; // drag and mouse motion
    bool pressed = false;     // touch, mouse button, key
    int button = 0;           // mouse button: 1 left, 2 right, 3 middle
    int device = 0;           // negative for mouse events made from touches
    int keycode = 0;          // SDL keycode
    bool handled = false;     // set once a control has stopped it
};

// Key codes the game uses, mirroring SDL's (kept here so game code does not include SDL).
namespace key {
constexpr int Escape = 27, Space = 32, Tab = 9, Return = 13;
constexpr int A = 'a', C = 'c', D = 'd', E = 'e', F = 'f', Q = 'q', R = 'r', S = 's', V = 'v', W = 'w', X = 'x', Z = 'z';
constexpr int N1 = '1', N2 = '2', N3 = '3', N4 = '4';
constexpr int LShift = 0x400000E1, RShift = 0x400000E5, LCtrl = 0x400000E0;
}

} // namespace plat
