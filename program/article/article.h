// The article: its buffers, loading it from the content file, and the viewer.
#pragma once

namespace program {

constexpr int kArticleLines = 200;
constexpr int kLineWidth = 81;
constexpr int kFieldWidth = 31;
// The viewer shows the first 80 positions of a line; the loader stores
// nothing in the last one.
constexpr int kShownColumns = kLineWidth - 1;

// Filled with spaces, no terminating zero.
extern char Buffer[kArticleLines][kLineWidth];
extern char Title[kFieldWidth];
extern char Author[kFieldWidth];
extern int lastline;
extern int currentline;
extern long percent;

void ClearBuffer();
int ReadInArticle();
void ShowArticle();
void DrawText();
void DrawPercent();

} // namespace program
