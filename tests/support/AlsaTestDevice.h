#ifndef NUV_TESTS_SUPPORT_ALSATESTDEVICE_H
#define NUV_TESTS_SUPPORT_ALSATESTDEVICE_H

// Test devices behind ALSA's default PCM, so that no test ever reaches a
// real sound card. alsa-lib reads $HOME/.asoundrc: AlsaTestHome points HOME
// (and XDG_CONFIG_HOME) at a fresh temporary directory and writes the
// .asoundrc there.
//
//   nuv_test::AlsaTestHome home;         // temporary HOME, removed afterwards
//   home.UseCapture();                  // default PCM -> raw bytes in CapturePath()
//   ... open "default", play, close ...
//   std::string played = home.ReadCapture();
//
//   nuv_test::PulseNullSink pulse(home); // private PulseAudio daemon, null sink
//   ASSERT_TRUE(pulse.Running()) << pulse.Log();
//   home.UsePulse(pulse);               // default PCM consumed at real rate
//   home.UseCapture("raw", nuv_test::PulsePcm(pulse)); // both: captured, real rate
//   nuv_test::PulseRecording heard(pulse, home);      // what the sink really played
//   ASSERT_TRUE(heard.Started());  ... play ...  EXPECT_TRUE(heard.HasPlayed(bytes));
//
// Null and file devices never block and never underrun; the PulseAudio
// null sink plays at 44100 frames per second, so writes block and a late
// writer underruns. Its first write after a stream starts (or restarts after
// an underrun) may wait up to 2 s: the null sink's first timer. alsa-lib keeps its configuration
// once loaded: every Use* call drops it, so the next open reads the new .asoundrc.

#include <alsa/asoundlib.h>

#include <fcntl.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/ServerProcess.h"
#include "support/TempDir.h"

namespace nuv_test {

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class PulseNullSink;

class AlsaTestHome {
  public:
    AlsaTestHome() : dir_(temp_.path()) {
        Swap("HOME", dir_.c_str());
        Swap("XDG_CONFIG_HOME", (dir_ + "/.config").c_str());
        // Without a runtime directory PulseAudio's clients make one in /tmp,
        // which nobody removes.
        mkdir(RuntimeDir().c_str(), 0700);
        Swap("XDG_RUNTIME_DIR", RuntimeDir().c_str());
        // A configuration path of the caller's would keep .asoundrc unread.
        Swap("ALSA_CONFIG_PATH", nullptr);
        snd_config_update_free_global();
    }
    ~AlsaTestHome() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
        snd_config_update_free_global();
    }
    AlsaTestHome(const AlsaTestHome&) = delete;
    AlsaTestHome& operator=(const AlsaTestHome&) = delete;

    const std::string& Dir() const { return dir_; }
    std::string RuntimeDir() const { return dir_ + "/run"; }
    std::string CapturePath() const { return dir_ + "/capture." + captureFormat_; }
    std::string ReadCapture() const { return ReadWholeFile(CapturePath()); }

    // Any ALSA configuration text, for devices the helpers below do not cover.
    void UseConfig(const std::string& asoundrc) {
        std::ofstream(dir_ + "/.asoundrc") << asoundrc;
        snd_config_update_free_global();
    }
    // Discards everything, at once.
    void UseNull() { UseConfig("pcm.!default { type null }\n"); }
    // Writes every frame the device accepts to CapturePath(): format "raw"
    // keeps the bytes exactly as written, "wav" puts a WAV header before
    // them. The frames then go on to slave, by default the null device;
    // with PulsePcm(pulse) they are played at real rate.
    void UseCapture(const std::string& format = "raw", const std::string& slave = "\"null\"") {
        captureFormat_ = format;
        UseConfig("pcm.!default {\n  type file\n  slave.pcm " + slave + "\n  file \"" +
                  CapturePath() + "\"\n  format \"" + format + "\"\n}\n");
    }
    inline void UsePulse(const PulseNullSink& pulse);

  private:
    // Sets (or, for null, removes) a variable until the destructor.
    void Swap(const char* name, const char* value) {
        const char* old = getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

    TempDir temp_;
    std::string dir_;
    std::string captureFormat_ = "raw";
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A PulseAudio daemon of the test's own, with only a null sink and a unix
// socket in the test's temporary directory; stopped by the destructor.
class PulseNullSink {
  public:
    explicit PulseNullSink(const AlsaTestHome& home)
        : socket_(home.Dir() + "/pulse.sock"), log_(home.Dir() + "/pulse.log") {
        std::string runtime = home.Dir() + "/pulse-run";
        std::filesystem::create_directories(runtime);
        env_ = EnvironmentWithout({"PULSE_", "XDG_RUNTIME_DIR="});
        env_.push_back("PULSE_RUNTIME_PATH=" + runtime);
        env_.push_back("XDG_RUNTIME_DIR=" + runtime);
        args_ = {"pulseaudio",
                 "-n",
                 "--daemonize=no",
                 "--exit-idle-time=-1",
                 "--disallow-exit=no",
                 "--use-pid-file=no",
                 "--log-target=stderr",
                 "-L",
                 "module-null-sink",
                 "-L",
                 "module-native-protocol-unix socket=" + socket_ + " auth-anonymous=1"};
        Start();
    }
    ~PulseNullSink() { EndServer(pid_); }
    PulseNullSink(const PulseNullSink&) = delete;
    PulseNullSink& operator=(const PulseNullSink&) = delete;

    bool Running() const { return running_; }
    // Kills the daemon at once, as a crash would: its clients are left with
    // a dead connection.
    void Kill() {
        if (pid_ != 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = 0;
        }
    }
    // Starts the daemon again on the same socket after Kill, as a sound
    // server that comes back.
    bool Restart() {
        Kill();
        running_ = false;
        Start();
        return running_;
    }
    std::string Server() const { return "unix:" + socket_; }
    std::string Log() const { return ReadWholeFile(log_); }

  private:
    void Start() {
        pid_ = StartServer(args_, env_, log_);
        if (pid_ != 0)
            WaitForSocket();
    }
    void WaitForSocket() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = 0;
                return;
            }
            if (Connectable()) {
                running_ = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    bool Connectable() const {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        if (socket_.size() >= sizeof addr.sun_path)
            return false;
        socket_.copy(addr.sun_path, socket_.size());
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        bool ok = fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        if (fd >= 0)
            close(fd);
        return ok;
    }

    std::string socket_;
    std::string log_;
    std::vector<std::string> args_, env_;
    pid_t pid_ = 0;
    bool running_ = false;
};

// The ALSA definition of a PCM played by the daemon; handle_underrun makes
// the plugin report a starved stream as an underrun (xrun).
inline std::string PulsePcm(const PulseNullSink& pulse) {
    return "{\n  type pulse\n  server \"" + pulse.Server() + "\"\n  handle_underrun true\n}";
}

inline void AlsaTestHome::UsePulse(const PulseNullSink& pulse) {
    UseConfig("pcm.!default " + PulsePcm(pulse) + "\nctl.!default {\n  type pulse\n  server \"" +
              pulse.Server() + "\"\n}\n");
}

// Records what the null sink plays (its monitor) into a file, as raw signed
// 16-bit little-endian stereo at 44100 Hz, from Start() until destroyed.
class PulseRecording {
  public:
    PulseRecording(const PulseNullSink& pulse, const AlsaTestHome& home)
        : path_(home.Dir() + "/heard.raw") {
        pid_ = StartServer({"parec", "--server=" + pulse.Server(), "--device=null.monitor", "--raw",
                            "--format=s16le", "--rate=44100", "--channels=2", "--latency-msec=5",
                            path_},
                           {"HOME=" + home.Dir(), "XDG_RUNTIME_DIR=" + home.RuntimeDir()},
                           home.Dir() + "/parec.log");
    }
    ~PulseRecording() { EndServer(pid_); }
    PulseRecording(const PulseRecording&) = delete;
    PulseRecording& operator=(const PulseRecording&) = delete;

    // Waits until the monitor's sound (silence at first) reaches the file.
    bool Started() const {
        return WaitFor([&] { return !Heard().empty(); });
    }
    // Waits until bytes have been played, whole.
    bool HasPlayed(const std::string& bytes) const {
        return WaitFor([&] { return Heard().find(bytes) != std::string::npos; });
    }
    std::string Heard() const { return ReadWholeFile(path_); }

  private:
    template <class Test> bool WaitFor(Test test) const {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!test()) {
            if (pid_ == 0 || std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    std::string path_;
    pid_t pid_ = 0;
};

} // namespace nuv_test

#endif
