// The console model: 80 x 25 cells of CP1251 bytes and a cursor, written as a console is.
#pragma once

#include <cstddef>
#include <cstdint>

namespace drawkit {

constexpr int kConsoleColumns = 80;
constexpr int kConsoleRows = 25;

struct ConsoleModel {
    unsigned char cells[kConsoleRows][kConsoleColumns];
    int column = 0;
    int row = 0;

    ConsoleModel();
    // Printable bytes fill the cursor's cell and move it on, wrapping after the last column and
    // scrolling up past the last row. Line feed starts the next row, carriage return goes to
    // column 0, backspace steps back within the row, tab blanks up to the next multiple of 8.
    void write(const char* bytes, std::size_t size);
    void reset();

  private:
    void put(unsigned char byte);
    void newLine();
};

}  // namespace drawkit
