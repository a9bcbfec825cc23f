#pragma once
// The web edition: the issue written out as a static site, plain text, page images and the
// music files, with no window and no sound device.
#include <string>
#include <string_view>

// Writes the whole issue into dir and returns the exit code: 0, or 2 after one line on stderr
// naming the folder or file that failed. A dir that exists and holds anything is refused unless
// force is set. Prints one line per finished part on stdout.
// webPage names the playable page (tools/web.sh builds it, one self-contained file): it is copied
// in as play.html and linked from the index. Empty: an export without it.
int ExportIssue(const std::string& dir, bool force, const std::string& webPage = "");

// The pieces, as they land in the files.
std::string Utf8FromCp437(std::string_view text);  // codes without a glyph (below 32) become spaces
std::string ChapterPlainText(int chapter);         // text/NN.txt: one line per chapter line
std::string ChapterHtml(int chapter);              // chapters/NN.html
std::string IndexHtml(bool withPage = false);      // index.html, linking play.html when withPage
std::string StyleSheet();                          // style.css, shared by every page
std::string MusicReadme();                         // music/README.txt
std::string SidTuneFileName(int tune);             // 1..12, named by title
std::string ModuleFileName(int module);            // 1..4, named by title

// Pages as the reader reaches them with Page Down from the top: page p (0-based) shows the
// chapter from line min(33 p, last top line).
int ChapterPageCount(int chapter);
std::string PageFileName(int chapter, int page, int skin);  // pages/NN-PPP-grunge.png, PPP from 001
// Page p of the chapter on skin 1 (Grunge) or 2 (Carbon) into the FrameBuffer: the frame the
// magazine draws for a reader who starts it, opens the chapter from its menu row (or its
// button) and pages down p times, with the pointer away and the clocks at their start.
void DrawChapterPage(int chapter, int page, int skin);
