// The picture viewer's command line, as "MRV2.DAT" takes it:
//   MRV2.DAT -SUPPRESS -Q -M WIDTHxHEIGHTxCOLOURS FILE
#pragma once

#include <string>
#include <vector>

struct PictureRequest {
    enum class Result { NotAProgram, Refused, Show };
    Result result = Result::NotAProgram;
    std::string message; // for Refused: what the viewer says
    std::string file;
    int width = 0, height = 0; // the mode asked for
};

// What running argv comes to: no such program (the reader reports it), a
// viewer that refuses the arguments, or a picture to show.
PictureRequest ReadPictureRequest(const std::vector<std::string>& argv);
