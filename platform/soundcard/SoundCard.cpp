#include "platform/soundcard/SoundCard.h"

#include <cerrno>
#include <thread>

namespace nuv_soundcard {

namespace {

void Put(unsigned char* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        at[i] = uint8_t(value >> (8 * i));
}

} // namespace

WavCapture::~WavCapture() {
    Stop();
}

bool WavCapture::Start(const char* path, int32_t rate, int32_t channels) {
    std::lock_guard<std::mutex> hold(mutex);
    if (file != nullptr)
        std::fclose(file);
    file = std::fopen(path, "wb");
    if (file == nullptr)
        return false;
    this->rate = uint32_t(rate);
    this->channels = uint32_t(channels);
    dataBytes = 0;
    WriteHeaderLocked();
    return true;
}

void WavCapture::Stop() {
    std::lock_guard<std::mutex> hold(mutex);
    if (file != nullptr)
        std::fclose(file);
    file = nullptr;
}

bool WavCapture::Active() {
    std::lock_guard<std::mutex> hold(mutex);
    return file != nullptr;
}

bool WavCapture::Append(const void* bytes, size_t count) {
    std::lock_guard<std::mutex> hold(mutex);
    if (file == nullptr || count == 0)
        return true;
    std::fseek(file, 0, SEEK_END);
    size_t written = std::fwrite(bytes, 1, count, file);
    dataBytes += uint32_t(written);
    WriteHeaderLocked();
    return written == count && std::fflush(file) == 0;
}

void WavCapture::WriteHeaderLocked() {
    unsigned char header[44] = {'R', 'I', 'F', 'F', 0,   0,  0, 0, 'W', 'A', 'V',
                                'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,   1,   0};
    const uint32_t frameBytes = 2 * channels;
    Put(header + 4, 36 + dataBytes, 4);
    Put(header + 22, channels, 2);
    Put(header + 24, rate, 4);
    Put(header + 28, rate * frameBytes, 4);
    Put(header + 32, frameBytes, 2);
    Put(header + 34, 16, 2);
    header[36] = 'd';
    header[37] = 'a';
    header[38] = 't';
    header[39] = 'a';
    Put(header + 40, dataBytes, 4);
    std::fseek(file, 0, SEEK_SET);
    std::fwrite(header, 1, sizeof header, file);
    std::fflush(file);
}

SoundCard::~SoundCard() {
    Close();
}

int SoundCard::Open(bool device) {
    Close();
    this->device = device;
    gone = false;
    return device ? nuv::PcmOpen(&alsa) : 0;
}

int SoundCard::SetParams(const nuv::PcmParams& params) {
    int err = alsa != nullptr ? nuv::PcmSetParams(alsa, params) : 0;
    if (err >= 0) {
        this->params = params;
        bytesPerSecond = int64_t(params.rate) * params.voices * 2;
        queueBytes = int64_t(params.fragmentSize) * params.fragmentsMaxQueued;
    }
    return err;
}

int SoundCard::Prepare() {
    clockRunning = false;
    return alsa != nullptr ? nuv::PcmPrepare(alsa) : 0;
}

int32_t SoundCard::Write(const void* bytes, int32_t count, WavCapture* capture) {
    int32_t written = alsa != nullptr ? nuv::PcmWrite(alsa, bytes, count) : count;
    if (written < 0)
        return written;
    if (capture != nullptr && !capture->Append(bytes, size_t(written)) && alsa == nullptr)
        return -EIO;
    KeepTime(written);
    return written;
}

void SoundCard::Play(const void* bytes, int32_t count, WavCapture* capture) {
    const auto now = std::chrono::steady_clock::now();
    if (gone && now >= nextTry) {
        nextTry = now + std::chrono::seconds(2);
        gone = !Reopen();
    }
    if (!gone) {
        int32_t written = Write(bytes, count, capture);
        if (written < 0 && Prepare() >= 0)
            written = Write(bytes, count, capture);
        if (written >= 0)
            return;
        gone = true;
        nextTry = now + std::chrono::seconds(2);
    }
    KeepTime(count);
}

void SoundCard::KeepTime(int64_t bytes) {
    // From the first write after a prepare, the writer may be the queue
    // ahead of what real time has played, and no further.
    if (bytesPerSecond <= 0)
        return;
    auto now = std::chrono::steady_clock::now();
    if (!clockRunning) {
        clockRunning = true;
        clockStart = now;
        bytesSinceStart = 0;
    }
    bytesSinceStart += bytes;
    int64_t ahead = bytesSinceStart - queueBytes;
    if (ahead > 0)
        std::this_thread::sleep_until(clockStart +
                                      std::chrono::microseconds(ahead * 1000000 / bytesPerSecond));
}

bool SoundCard::Reopen() {
    if (!device)
        return true;
    Close();
    if (nuv::PcmOpen(&alsa) < 0 || SetParams(params) < 0 || Prepare() < 0) {
        Close();
        return false;
    }
    return true;
}

int SoundCard::Close() {
    int err = alsa != nullptr ? nuv::PcmClose(alsa) : 0;
    alsa = nullptr;
    return err;
}

} // namespace nuv_soundcard
