#pragma once
// Test helper: real input through SendInput (keys, pointer moves, clicks, wheel notches, in screen
// pixels), and a pump that runs the thread's messages until a condition holds.

#include <windows.h>

#include <functional>

namespace real_input {

// Runs the thread's messages until done() holds; between rounds it waits for the next message
// (at most 20 ms). False when done() still fails after the given rounds.
inline bool PumpUntil(const std::function<bool()>& done, int rounds = 100)
{
    for (int round = 0; round < rounds; ++round) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        if (done())
            return true;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return done();
}

// Runs what the input already sent has queued (a few quiet rounds in a row).
inline void Settle()
{
    int quiet = 0;
    PumpUntil([&quiet] {
        quiet = ::GetQueueStatus(QS_ALLINPUT) == 0 ? quiet + 1 : 0;
        return quiet >= 3;
    });
}

inline void Key(WORD vk)
{
    INPUT inputs[2] = {};
    inputs[0].type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = vk;
    inputs[1] = inputs[0];
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(2, inputs, sizeof(INPUT));
    Settle();
}

inline void Keys(WORD vk, int times)
{
    for (int i = 0; i < times; ++i)
        Key(vk);
}

// The presses all sent before any is handled, as a held key's repeats queue up, then one settle.
inline void KeysQueued(WORD vk, int times)
{
    INPUT press[2] = {};
    press[0].type = INPUT_KEYBOARD;
    press[0].ki.wVk = vk;
    press[1] = press[0];
    press[1].ki.dwFlags = KEYEVENTF_KEYUP;
    for (int i = 0; i < times; ++i)
        ::SendInput(2, press, sizeof(INPUT));
    Settle();
}

namespace detail {
inline INPUT MouseAt(POINT screen, DWORD flags)
{
    const int width = ::GetSystemMetrics(SM_CXSCREEN);
    const int height = ::GetSystemMetrics(SM_CYSCREEN);
    INPUT input = {};
    input.type = INPUT_MOUSE;
    // The system maps 0..65535 onto the primary screen, rounding down: aim at the pixel's middle.
    input.mi.dx = static_cast<LONG>((static_cast<long long>(screen.x) * 65536 + 32768) / width);
    input.mi.dy = static_cast<LONG>((static_cast<long long>(screen.y) * 65536 + 32768) / height);
    input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    return input;
}
} // namespace detail

inline void MoveTo(POINT screen)
{
    INPUT input = detail::MouseAt(screen, 0);
    ::SendInput(1, &input, sizeof(INPUT));
    Settle();
}

inline void Click(POINT screen)
{
    INPUT inputs[3] = {detail::MouseAt(screen, 0), detail::MouseAt(screen, MOUSEEVENTF_LEFTDOWN),
                       detail::MouseAt(screen, MOUSEEVENTF_LEFTUP)};
    ::SendInput(3, inputs, sizeof(INPUT));
    Settle();
}

// Notches below 0 turn the wheel towards the user (the content moves up).
inline void Wheel(POINT screen, int notches)
{
    INPUT move = detail::MouseAt(screen, 0);
    ::SendInput(1, &move, sizeof(INPUT));
    INPUT wheel = {};
    wheel.type = INPUT_MOUSE;
    wheel.mi.dwFlags = MOUSEEVENTF_WHEEL;
    wheel.mi.mouseData = static_cast<DWORD>(notches < 0 ? -WHEEL_DELTA : WHEEL_DELTA);
    for (int i = 0; i < (notches < 0 ? -notches : notches); ++i)
        ::SendInput(1, &wheel, sizeof(INPUT));
    Settle();
}

} // namespace real_input
