/*
 * Implements the e2e driver: binary PPM files, key lists turned into key strokes, child programs
 * run to completion, and Viewer, which runs the viewer in the test's X server and watches it.
 * Viewer::start() must come first, since it sets the work folder, the mapped frame counter, the
 * pid and the window that every other method uses. Frames are read from a shared 8-byte file the
 * preloaded library writes into, CPU time and state from /proc, and pixels and input go through
 * Xlib and xdriver. settle() combines all of these to decide when a picture is final, and stop()
 * unmaps the counter and ends a child not yet waited for.
 */
#include "driver.h"

#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <X11/keysym.h>

// Passed to posix_spawn so the child gets the test's own environment unchanged.
extern char** environ;

namespace e2e {

// The window is found by this title together with the child's pid, so it must match the title the
// viewer sets.
static const char* const kTitle = "HSV color model";

using xdriver::pause_ms;
using xdriver::slurp;

// ---------------------------------------------------------------- pictures

bool read_ppm(const std::string& path, Image* img)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int w, h, maxval;
    // The header is read as blank-separated tokens; only binary RGB with 8-bit levels is accepted.
    if (!(in >> magic >> w >> h >> maxval) || magic != "P6" || maxval != 255) return false;
    in.get();  // the single blank after the header
    img->w = w;
    img->h = h;
    img->rgb.assign(size_t(w) * h * 3, 0);
    // False when the file holds fewer than w * h * 3 pixel bytes, though img has already been
    // resized by then.
    return bool(in.read(reinterpret_cast<char*>(img->rgb.data()), img->rgb.size()));
}

bool write_ppm(const std::string& path, const Image& img)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << img.w << " " << img.h << "\n255\n";
    out.write(reinterpret_cast<const char*>(img.rgb.data()), img.rgb.size());
    return bool(out);
}

// w and h must not exceed img's: each output row copies w pixels from the start of img's row y.
Image crop(const Image& img, int w, int h)
{
    Image out;
    out.w = w;
    out.h = h;
    out.rgb.resize(size_t(w) * h * 3);
    for (int y = 0; y < h; y++)
        memcpy(&out.rgb[size_t(y) * w * 3], &img.rgb[size_t(y) * img.w * 3], size_t(w) * 3);
    return out;
}

// -------------------------------------------------------------------- keys

bool parse_keys(const std::string& text, std::vector<Key>* keys)
{
    std::istringstream in(text);
    std::string tok;
    while (in >> tok) {
        int count = 1;
        size_t star = tok.find('*');
        // star > 0 keeps a token that starts with '*' whole, so it falls through to the
        // unknown-name case; "Up*15" gives count 15 and tok "Up", while "Up*x" gives count 0 and
        // fails.
        if (star != std::string::npos && star > 0) {
            count = atoi(tok.c_str() + star + 1);
            tok = tok.substr(0, star);
            if (count < 1) return false;
        }
        Key k{0, false};
        if (tok == "Esc") k.keysym = XK_Escape;
        else if (tok == "Up") k.keysym = XK_Up;
        else if (tok == "Down") k.keysym = XK_Down;
        else if (tok == "Left") k.keysym = XK_Left;
        else if (tok == "Right") k.keysym = XK_Right;
        else if (tok.size() == 1 && isalpha((unsigned char)tok[0])) {
            // Keysyms are always lowercase; "Q" becomes q with shift set.
            k.keysym = XK_a + (tolower((unsigned char)tok[0]) - 'a');
            k.shift = isupper((unsigned char)tok[0]);
        } else if (tok.size() == 1 && isdigit((unsigned char)tok[0])) {
            k.keysym = XK_0 + (tok[0] - '0');
        } else {
            return false;
        }
        // Appends, so keys already in the vector stay in front.
        keys->insert(keys->end(), count, k);
    }
    return true;
}

// --------------------------------------------------------------- processes

int run(const std::vector<std::string>& argv)
{
    std::vector<char*> p;
    for (const std::string& a : argv) p.push_back(const_cast<char*>(a.c_str()));
    p.push_back(nullptr);
    pid_t pid;
    // posix_spawn does not search PATH, so argv[0] must be a path; -1 also covers a failed wait or
    // a death by signal.
    if (posix_spawn(&pid, p[0], nullptr, nullptr, p.data(), environ) != 0) return -1;
    int status;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// ------------------------------------------------------------------ Viewer

bool Viewer::start(const std::string& viewer, const std::string& preload, const std::string& workdir,
                   std::string* why, const std::vector<std::string>& args)
{
    dir_ = workdir;
    // The counter path reaches the preloaded library through HSV_FRAME_COUNTER; the test reads it
    // through counter_.
    std::string counter = dir_ + "/frames.bin";
    counter_ = static_cast<volatile uint64_t*>(xdriver::map_file(counter, sizeof(uint64_t)));
    if (!counter_) {
        *why = "cannot create and map " + counter;
        return false;
    }
    // LIBGL_ALWAYS_SOFTWARE makes Mesa render in software.
    std::vector<std::string> env = xdriver::environment({
        {"DISPLAY", x_.name()},
        {"LD_PRELOAD", preload},
        {"HSV_FRAME_COUNTER", counter},
        {"LIBGL_ALWAYS_SOFTWARE", "1"},
    });
    std::vector<std::string> argv{viewer};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_ = xdriver::spawn(argv, env, dir_ + "/stdout.txt", dir_ + "/stderr.txt");
    if (pid_ < 0) {
        *why = "fork failed";
        return false;
    }
    reaped_ = false;
    // Polls every 50 ms for up to 60 s and gives up at once, with the child's stderr, if it has
    // already exited.
    double end = now() + 60;
    while (now() < end) {
        if (run_state() == 0) {
            *why = "the viewer ended before its window appeared; stderr: " + read_stderr();
            return false;
        }
        win_ = xdriver::find_window(x_.dpy(), kTitle, pid_);
        if (win_) return true;
        pause_ms(50);
    }
    *why = "no viewable window titled \"" + std::string(kTitle) + "\" after 60 s";
    return false;
}

void Viewer::stop()
{
    // Skipped once wait_exit has reaped the child, so a process already waited for is not ended
    // again.
    if (pid_ > 0 && !reaped_) xdriver::end_child(pid_);
    reaped_ = true;
    if (counter_) munmap((void*)counter_, sizeof(uint64_t));
    counter_ = nullptr;
}

// Atomic load because the child writes the mapping while the test reads it; 0 before start or
// after stop.
uint64_t Viewer::frames() const { return counter_ ? __atomic_load_n(counter_, __ATOMIC_SEQ_CST) : 0; }

long Viewer::cpu_ticks() const
{
    xdriver::ProcStat st;
    return xdriver::read_proc_stat(pid_, &st) ? st.utime + st.stime : -1;
}

char Viewer::run_state() const
{
    if (reaped_) return 0;
    xdriver::ProcStat st;
    if (!xdriver::read_proc_stat(pid_, &st)) return 0;
    // A zombie ('Z') or dead ('X') process counts as ended.
    return st.state == 'Z' || st.state == 'X' ? 0 : st.state;
}

long Viewer::wakeups() const
{
    std::istringstream in(slurp("/proc/" + std::to_string(pid_) + "/status"));
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, 24, "voluntary_ctxt_switches:") == 0) return atol(line.c_str() + 24);
    return -1;
}

void Viewer::press(const std::vector<Key>& keys) { xdriver::type_keys(x_.dpy(), win_, keys); }

bool Viewer::press(const std::string& keys)
{
    std::vector<Key> k;
    if (!parse_keys(keys, &k)) return false;
    press(k);
    return true;
}

void Viewer::press_button(const std::vector<std::pair<int, int>>& points)
{
    xdriver::press_button(x_.dpy(), win_, points);
}

void Viewer::window_size(int* w, int* h) const
{
    XWindowAttributes a;
    *w = *h = 0;
    if (XGetWindowAttributes(x_.dpy(), win_, &a)) {
        *w = a.width;
        *h = a.height;
    }
}

Image Viewer::capture() const
{
    Image img;
    int w, h;
    window_size(&w, &h);
    // An unreadable window gives an empty Image (0 x 0); the size is set only when pixels came
    // back.
    if (w <= 0 || h <= 0) return img;
    img.rgb = xdriver::capture_rgb(x_.dpy(), win_, w, h);
    if (!img.rgb.empty()) img.w = w, img.h = h;
    return img;
}

void Viewer::resize(int w, int h)
{
    XResizeWindow(x_.dpy(), win_, w, h);
    // XSync makes the server act on the resize before the caller starts counting frames.
    XSync(x_.dpy(), False);
}
void Viewer::send_delete_window()
{
    Display* d = x_.dpy();
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = win_;
    // Shaped like a window manager's close request: WM_PROTOCOLS naming WM_DELETE_WINDOW in
    // data.l[0].
    ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = XInternAtom(d, "WM_DELETE_WINDOW", False);
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, win_, False, NoEventMask, &ev);
    XSync(d, False);
}

bool Viewer::settle(uint64_t min_frames, Image* out, std::string* why, double timeout)
{
    double start = now(), end = start + timeout;
    while (frames() < min_frames) {
        if (run_state() == 0) {
            *why = "the viewer ended while waiting for a frame";
            return false;
        }
        if (now() > end) {
            *why = "only " + std::to_string(frames()) + " of " + std::to_string(min_frames) +
                   " expected frames were drawn within " + std::to_string(int(timeout)) + " s";
            return false;
        }
        pause_ms(20);
    }
    // Settled: five samples 100 ms apart with the same picture, frame count
    // and CPU time, the program asleep at each of them.
    const int needed = 4;
    // Keys typed in one burst are drawn in a handful of frames; a program that
    // keeps drawing on its own would otherwise only be caught by the timeout.
    const uint64_t runaway = min_frames + 60;
    // prev starts empty, so the first sample can never count as the same.
    Image prev;
    uint64_t prev_frames = 0;
    long prev_ticks = -1;
    int stable = 0;
    while (true) {
        pause_ms(100);
        uint64_t f = frames();
        long t = cpu_ticks();
        char s = run_state();
        Image cur = capture();
        if (s == 0) {
            *why = "the viewer ended while waiting for the picture to settle";
            return false;
        }
        if (f > runaway) {
            *why = "the viewer keeps drawing frames on its own (" + std::to_string(f) + " so far)";
            return false;
        }
        bool same = !prev.rgb.empty() && cur == prev && f == prev_frames && t == prev_ticks;
        // Any change, or a state other than 'S' (such as 'R'), starts the streak over.
        stable = same && s == 'S' ? stable + 1 : 0;
        if (stable >= needed) {
            *out = cur;
            return true;
        }
        if (now() > end) {
            std::ostringstream m;
            // Each part compares against the previous sample only, which tells which of the three
            // kept moving.
            m << "the picture did not settle within " << int(timeout) << " s: " << f << " frames ("
              << (f == prev_frames ? "steady" : "still rising") << "), CPU ticks "
              << (t == prev_ticks ? "steady" : "still rising") << ", picture "
              << (cur == prev ? "steady" : "still changing") << ", process state " << s;
            *why = m.str();
            return false;
        }
        prev = std::move(cur);
        prev_frames = f;
        prev_ticks = t;
    }
}

bool Viewer::wait_exit(double timeout, int* status)
{
    if (!xdriver::wait_exit(pid_, timeout, status)) return false;
    // Marks the child reaped so stop() leaves it alone and run_state() returns 0.
    reaped_ = true;
    return true;
}

std::string Viewer::read_stdout() const { return slurp(dir_ + "/stdout.txt"); }
std::string Viewer::read_stderr() const { return slurp(dir_ + "/stderr.txt"); }

}  // namespace e2e
