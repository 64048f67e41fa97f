/*
 * Applies a byte stream to the cell grid: write() sorts out control bytes, put() stores the
 * others, and both move down through newLine(), which keeps the cursor inside the grid.
 */
#include "core/console.h"

#include <cstring>

namespace drawkit {

ConsoleModel::ConsoleModel() { reset(); }

void ConsoleModel::reset() {
    std::memset(cells, ' ', sizeof cells);
    column = 0;
    row = 0;
}

void ConsoleModel::write(const char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        switch (byte) {
            case '\n': newLine(); break;
            case '\r': column = 0; break;
            case '\b': if (column > 0) --column; break;
            // Blanks at least one cell: column 8 goes to 16, and from 75 the wrap to column 0 ends
            // the loop.
            case '\t': do put(' '); while (column % 8 != 0); break;
            case '\a': break;
            default: put(byte); break;
        }
    }
}

void ConsoleModel::put(unsigned char byte) {
    cells[row][column] = byte;
    if (++column == kConsoleColumns) newLine();
}

void ConsoleModel::newLine() {
    column = 0;
    if (row + 1 < kConsoleRows) {
        ++row;
        return;
    }
    std::memmove(cells[0], cells[1], sizeof cells - sizeof cells[0]);
    std::memset(cells[kConsoleRows - 1], ' ', kConsoleColumns);
}

}  // namespace drawkit
