// The article viewer. Until it is built, choosing the article returns to the
// menu screen at once.
#include "article/article.h"

#include "menu/menu.h"

int currentline = 1;
long percent = 0;

void ShowArticle() {
    DrawMainMenu();
}
void DrawText() {}
void DrawPercent() {}
