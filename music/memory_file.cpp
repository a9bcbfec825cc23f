#include "music/memory_file.h"

#include <algorithm>
#include <cstring>

namespace {
const unsigned char* sourceData = nullptr;
std::int32_t sourceLength = 0;
}  // namespace

void SetMemoryFileSource(const unsigned char* data, std::int32_t length) {
    sourceData = data;
    sourceLength = data ? std::max<std::int32_t>(length, 0) : 0;
}

MemoryFile* MemoryFileOpen(const char*) { return new MemoryFile{sourceLength, 0, sourceData}; }

void MemoryFileClose(MemoryFile* file) { delete file; }

std::int32_t MemoryFileRead(void* buffer, std::int32_t size, MemoryFile* file) {
    if (!file || !buffer || size <= 0) return 0;
    // 64-bit sum: position + size must not wrap past the end check.
    if (static_cast<std::int64_t>(file->position) + size >= file->length) size = file->length - file->position;
    if (size <= 0) return 0;
    std::memcpy(buffer, file->data + file->position, static_cast<std::size_t>(size));
    file->position += size;
    return size;
}

bool MemoryFileSeek(MemoryFile* file, std::int32_t offset, int mode) {
    if (!file) return false;
    std::int64_t target;
    switch (mode) {
    case 0: target = offset; break;
    case 1: target = static_cast<std::int64_t>(file->position) + offset; break;
    case 2: target = static_cast<std::int64_t>(file->length) + offset; break;
    default: return false;
    }
    // Never below 0: a negative position would make the next read copy from before the blob.
    file->position = static_cast<std::int32_t>(std::clamp<std::int64_t>(target, 0, file->length));
    return target >= 0;  // past the end is allowed, as with stdio
}

std::int32_t MemoryFileTell(const MemoryFile* file) { return file ? file->position : 0; }
