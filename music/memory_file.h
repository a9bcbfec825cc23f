#pragma once
// A read-only file over bytes in memory: what the module loader reads the built-in modules through.
#include <cstdint>

struct MemoryFile {
    std::int32_t length;        // bytes in the blob
    std::int32_t position;      // 0 at open, always within 0..length
    const unsigned char* data;  // the blob's first byte
};

// The blob the next open works on (the last ModuleLoad's data and length).
void SetMemoryFileSource(const unsigned char* data, std::int32_t length);

MemoryFile* MemoryFileOpen(const char* name);  // the name is ignored
void MemoryFileClose(MemoryFile* file);
// Copies up to `size` bytes from the position and advances it; returns the count (0 at the end).
std::int32_t MemoryFileRead(void* buffer, std::int32_t size, MemoryFile* file);
// mode 0: from the start, 1: from the position, 2: from the end; other modes keep the position.
// The result is clamped to 0..length. Returns false when the target lay before the start or the mode
// is unknown.
bool MemoryFileSeek(MemoryFile* file, std::int32_t offset, int mode);
std::int32_t MemoryFileTell(const MemoryFile* file);
