// The article's buffers and loading them from the content file.
#include "article/article.h"

#include <cstring>

char Buffer[kArticleLines][kLineWidth];
char Title[kFieldWidth];
char Author[kFieldWidth];
int lastline = 0;

void ClearBuffer() {
    std::memset(Buffer, ' ', sizeof Buffer);
    std::memset(Title, ' ', sizeof Title);
    std::memset(Author, ' ', sizeof Author);
    lastline = 0;
}

int ReadInArticle() {
    return -1;
}
