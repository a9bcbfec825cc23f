// Fuzz target: any bytes as a chapter source go through the parser and the length check.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "content/text_source.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<textsrc::Row> rows;
    std::vector<textsrc::Error> errors;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!textsrc::ParseChapter(bytes, "fuzz.txt", rows, errors)) return 0;
    textsrc::CheckChapterLength(16, "fuzz.txt", static_cast<int>(rows.size()), errors);
    // A line that parses always carries full colour and face strings and fits the page.
    for (const textsrc::Row& r : rows)
        if (r.colour.size() != textsrc::kCodeColumns || r.font.size() != textsrc::kCodeColumns ||
            r.text.size() > static_cast<std::size_t>(textsrc::kMaxTextColumns))
            __builtin_trap();
    return 0;
}
