// The memory file the module loader reads through: reads and seeks at and beyond both ends.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "music/memory_file.h"

namespace {
std::vector<unsigned char> Blob(int n) {
    std::vector<unsigned char> b(static_cast<std::size_t>(n));
    std::iota(b.begin(), b.end(), 1);
    return b;
}
}  // namespace

TEST(MemoryFile, ReadsUpToTheEnd) {
    const auto blob = Blob(10);
    struct Case {
        std::int32_t start, size, expectCount, expectPosition;
    } cases[] = {
        {0, 4, 4, 4},                           // inside
        {6, 4, 4, 10},                          // exactly to the end
        {8, 5, 2, 10},                          // across the end: what is left
        {10, 1, 0, 10},                         // at the end: nothing
        {3, 0, 0, 3},           {3, -5, 0, 3},  // a negative size reads nothing
        {2, 0x7FFFFFFF, 8, 10},                 // position + size would wrap a 32-bit sum
    };
    for (const Case& c : cases) {
        SetMemoryFileSource(blob.data(), 10);
        MemoryFile* f = MemoryFileOpen(nullptr);
        ASSERT_EQ(MemoryFileTell(f), 0);
        MemoryFileSeek(f, c.start, 0);
        unsigned char out[16] = {};
        EXPECT_EQ(MemoryFileRead(out, c.size, f), c.expectCount) << c.start << "+" << c.size;
        EXPECT_EQ(MemoryFileTell(f), c.expectPosition);
        for (int i = 0; i < c.expectCount; ++i) EXPECT_EQ(out[i], blob[c.start + i]);
        EXPECT_EQ(out[c.expectCount], 0) << "wrote past the count";
        MemoryFileClose(f);
    }
}

TEST(MemoryFile, SeeksStayInsideTheBlob) {
    const auto blob = Blob(100);
    struct Case {
        std::int32_t from;
        std::int32_t offset;
        int mode;
        std::int32_t expect;
        bool ok;
    } cases[] = {
        {0, 40, 0, 40, true},           {50, -20, 1, 30, true}, {0, -10, 2, 90, true},
        {0, 150, 0, 100, true},  // past the end stops at the length
        {90, 20, 1, 100, true},         {0, 5, 2, 100, true},   {0, -1, 0, 0, false},  // before the start stops at 0
        {10, -11, 1, 0, false},         {0, -101, 2, 0, false}, {0, INT32_MIN, 1, 0, false},
        {60, 0x7FFFFFFF, 1, 100, true},  // no 32-bit wrap into the negative
        {42, 7, 3, 42, false},           // unknown mode keeps the position
    };
    for (const Case& c : cases) {
        SetMemoryFileSource(blob.data(), 100);
        MemoryFile* f = MemoryFileOpen("ignored");
        MemoryFileSeek(f, c.from, 0);
        EXPECT_EQ(MemoryFileSeek(f, c.offset, c.mode), c.ok) << c.from << " " << c.offset << " mode " << c.mode;
        EXPECT_EQ(MemoryFileTell(f), c.expect) << c.from << " " << c.offset << " mode " << c.mode;
        // A read after any seek stays inside the blob.
        unsigned char out[8];
        const std::int32_t n = MemoryFileRead(out, 8, f);
        EXPECT_EQ(n, std::min(8, 100 - c.expect));
        if (n > 0) {
            EXPECT_EQ(out[0], blob[c.expect]);
        }
        MemoryFileClose(f);
    }
}

TEST(MemoryFile, EmptySourceReadsNothing) {
    SetMemoryFileSource(nullptr, 1234);
    MemoryFile* f = MemoryFileOpen(nullptr);
    unsigned char out[4];
    EXPECT_EQ(MemoryFileRead(out, 4, f), 0);
    MemoryFileSeek(f, 10, 0);
    EXPECT_EQ(MemoryFileTell(f), 0);
    MemoryFileClose(f);
}
