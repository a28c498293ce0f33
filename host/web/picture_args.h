// Starting a program on the page: the only program there is, the picture
// viewer "MRV2.DAT", with its command line checked by the viewer's own
// rules, so the page takes and refuses what the terminal's viewer does.
#pragma once

#include <string>
#include <vector>

struct PictureRequest {
    enum class Result { NotAProgram, Refused, Show };
    Result result = Result::NotAProgram;
    // Refused: what the viewer says, and the status it ends with.
    std::string message;
    int status = 0;
    // Show: the file and the screen mode's size (0 x 0: the picture's own).
    std::string file;
    int width = 0, height = 0;
};

// What running argv comes to: no such program (the reader reports it), a
// viewer that says something and ends (a fault in its arguments, a picture
// file it cannot open, --help), or a picture to show.
PictureRequest ReadPictureRequest(const std::vector<std::string>& argv);
