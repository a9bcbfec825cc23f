#pragma once
// A small wave-output layer: a device that plays queued PCM buffers in order and reports each
// finished one to a notification function, on the thread that consumed it. Two backends: an SDL2
// audio device (sdl_wave_out.cpp), and a virtual one that plays when the virtual clock or a test
// asks for samples and records what it played.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using WaveResult = unsigned;
inline constexpr WaveResult kWaveNoError = 0;
inline constexpr WaveResult kWaveErrorGeneric = 1;
inline constexpr WaveResult kWaveErrorBadDevice = 2;
inline constexpr WaveResult kWaveErrorAllocated = 4;
inline constexpr WaveResult kWaveErrorInvalidHandle = 5;
inline constexpr WaveResult kWaveErrorNoDriver = 6;
inline constexpr WaveResult kWaveErrorInvalidParameter = 11;
inline constexpr WaveResult kWaveErrorBadFormat = 32;
inline constexpr WaveResult kWaveErrorStillPlaying = 33;
inline constexpr WaveResult kWaveErrorUnprepared = 34;

inline constexpr unsigned kWaveFormatPcm = 1;
struct WaveFormat {
    std::uint16_t formatTag;
    std::uint16_t channels;
    std::uint32_t samplesPerSec;
    std::uint32_t avgBytesPerSec;
    std::uint16_t blockAlign;
    std::uint16_t bitsPerSample;
    std::uint16_t extraBytes;
};

inline constexpr std::uint32_t kWaveHeaderDone = 0x01;
inline constexpr std::uint32_t kWaveHeaderPrepared = 0x02;
inline constexpr std::uint32_t kWaveHeaderInQueue = 0x10;

struct WaveHeader {
    char* data;
    std::uint32_t bufferLength;   // bytes
    std::uint32_t bytesRecorded;
    std::uintptr_t user;
    std::uint32_t flags;
    std::uint32_t loops;
    // The device's own fields.
    WaveHeader* next;
    std::uint32_t played;         // bytes consumed so far
};

// Notification messages.
inline constexpr unsigned kWaveMessageOpen = 0x3BB;
inline constexpr unsigned kWaveMessageClose = 0x3BC;
inline constexpr unsigned kWaveMessageDone = 0x3BD;

struct WaveDevice;
using WaveNotify = void (*)(WaveDevice* device, unsigned message, std::uintptr_t instance, std::uintptr_t param1,
                            std::uintptr_t param2);

// Chooses the backend that WaveOutOpen uses from now on.
enum class WaveBackend { Virtual, Sdl };
void SelectWaveBackend(WaveBackend backend);
WaveBackend SelectedWaveBackend();

WaveResult WaveOutOpen(WaveDevice** device, const WaveFormat& format, WaveNotify notify, std::uintptr_t instance);
WaveResult WaveOutPause(WaveDevice* device);
WaveResult WaveOutRestart(WaveDevice* device);
// Stops playing and returns every queued buffer as done (notifications on the calling thread).
WaveResult WaveOutReset(WaveDevice* device);
WaveResult WaveOutClose(WaveDevice* device);
WaveResult WaveOutPrepareHeader(WaveDevice* device, WaveHeader* header, std::size_t headerSize);
WaveResult WaveOutUnprepareHeader(WaveDevice* device, WaveHeader* header, std::size_t headerSize);
WaveResult WaveOutWrite(WaveDevice* device, WaveHeader* header, std::size_t headerSize);
// The text for a result code, at most size − 1 characters and a terminating zero.
void WaveOutGetErrorText(WaveResult result, char* text, std::size_t size);
// A modal message with caption and text: a message box on SDL, a record on the virtual backend.
void WaveOutShowMessage(const char* caption, const char* text);

// Times the device ran dry while a buffer it had returned was still out for refilling.
long WaveOutUnderruns();
// Every call of the operations above that reached the layer (tests: "no platform call").
long WaveOutCallCount();

// --- The device core, shared by the backends ---
// Takes up to `frames` mono samples from the queue into out (silence where there are none) and
// sends the done notifications for the buffers it finished. Returns the samples taken from buffers.
int WaveDeviceConsume(WaveDevice* device, std::int16_t* out, int frames);

// --- The virtual backend ---
// Plays `frames` samples of the open virtual device into out (silence when none is open). A
// buffer that the device returned and that is being refilled is waited for, up to a few seconds,
// so that what is played does not depend on thread timing.
int VirtualWaveConsume(std::int16_t* out, int frames);
bool VirtualWaveOpen();
bool VirtualWavePaused();
int VirtualWaveQueued();                    // buffers in the queue
// Recording of the samples the virtual device took from buffers (off by default; on clears it).
void SetVirtualWaveRecording(bool on);
std::vector<std::int16_t> VirtualWavePlayed();
// Makes the next call of one operation fail with the given result, without effect.
enum class WaveCall { Open, Prepare, Unprepare, Write };
void FailNextVirtualWaveCall(WaveCall call, WaveResult result);
struct WaveMessage {
    std::string caption, text;
};
std::vector<WaveMessage> VirtualWaveMessages();
void ClearVirtualWaveMessages();

// --- Backend hooks (the SDL backend fills them in) ---
struct WaveSinkOps {
    WaveResult (*open)(WaveDevice* device, const WaveFormat& format);  // start pulling samples
    void (*close)(WaveDevice* device);                                  // stop; no pull after return
    void (*showMessage)(const char* caption, const char* text);
};
void RegisterSdlWaveSink(const WaveSinkOps& ops);
