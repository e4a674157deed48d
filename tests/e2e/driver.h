// Drives the real viewer in a private X server: starts Xvfb, starts the
// program with a preloaded frame counter, types keys through XTest, reads the
// window's pixels and waits until the picture has settled.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include <X11/Xlib.h>

#include "xdriver.h"

namespace e2e {

using xdriver::Key;  // one key stroke, Shift held around it if asked
using xdriver::now;  // monotonic seconds

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};

struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;  // row-major, 3 bytes a pixel
    Rgb at(int x, int y) const
    {
        const uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
        return Rgb{p[0], p[1], p[2]};
    }
    void set(int x, int y, Rgb c)
    {
        uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
        p[0] = c.r, p[1] = c.g, p[2] = c.b;
    }
    bool operator==(const Image& o) const { return w == o.w && h == o.h && rgb == o.rgb; }
    bool operator!=(const Image& o) const { return !(*this == o); }
};

bool read_ppm(const std::string& path, Image* img);
bool write_ppm(const std::string& path, const Image& img);
// The top-left w x h part of img.
Image crop(const Image& img, int w, int h);

// Parses a blank-separated list of keys: a single character stands for its
// key ("w", "Q" is Shift+q, "1"); "Esc", "Up", "Down", "Left", "Right" name
// the others; "Up*15" repeats a key. Returns false on an unknown name.
bool parse_keys(const std::string& text, std::vector<Key>* keys);

// The tests' private Xvfb (from PATH): 24-bit colour, large enough for a
// 1000 x 800 window at (100, 100).
class XServer : public xdriver::XServer {
public:
    // log: where the server's own output goes. On failure, *why says why.
    bool start(const std::string& log, std::string* why)
    {
        return xdriver::XServer::start("Xvfb", "1280x1024x24", log, why);
    }
};

// The viewer as a child process: stdin from /dev/null, stdout and stderr
// into files, glFlush calls counted by the preloaded library.
class Viewer {
public:
    explicit Viewer(XServer& x) : x_(x) {}
    ~Viewer() { stop(); }

    // workdir receives stdout.txt, stderr.txt and the counter file. Waits
    // (bounded) until the program's window is mapped.
    bool start(const std::string& viewer, const std::string& preload, const std::string& workdir,
               std::string* why, const std::vector<std::string>& args = {});
    void stop();  // ends the process if it still runs

    pid_t pid() const { return pid_; }
    Window window() const { return win_; }

    uint64_t frames() const;  // glFlush calls so far
    long cpu_ticks() const;   // user + system time of the process, clock ticks
    char run_state() const;   // 'R', 'S', ... of the main thread; 0 once gone
    // How often the main thread has gone to sleep of its own accord: grows
    // once the program has woken up for an event and handled it.
    long wakeups() const;

    // Gives the window the input focus and types the keys, as fast as the
    // server takes them.
    void press(const std::vector<Key>& keys);
    bool press(const std::string& keys);
    // The left button pressed at the first point of the window, dragged
    // through the others and let go.
    void press_button(const std::vector<std::pair<int, int>>& points);

    // The window's client area as it is now (its current size).
    Image capture() const;
    void window_size(int* w, int* h) const;
    void resize(int w, int h);
    // What a window manager sends when the user closes the window.
    void send_delete_window();

    // Waits until at least min_frames frames have been drawn and then until
    // the picture, the frame count and the process's CPU time stay the same
    // over several samples while the program sleeps. Bounded by timeout
    // seconds, and by a number of frames beyond min_frames (a program that
    // redraws without end fails early); on failure *why says what kept moving.
    bool settle(uint64_t min_frames, Image* out, std::string* why, double timeout = 90);

    // Waits (bounded) for the process to end; *status is the waitpid status.
    bool wait_exit(double timeout, int* status);

    std::string read_stdout() const;
    std::string read_stderr() const;

private:
    XServer& x_;
    pid_t pid_ = -1;
    bool reaped_ = false;
    Window win_ = 0;
    std::string dir_;
    volatile uint64_t* counter_ = nullptr;
};

// Runs a program with arguments and waits for it; returns its exit status or
// -1 if it could not be run or did not exit normally.
int run(const std::vector<std::string>& argv);

}  // namespace e2e
