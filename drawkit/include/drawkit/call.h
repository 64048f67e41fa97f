// The kit's operations by name, for logs of what a program called.
#pragma once

namespace drawkit {

enum class Op { createWindow, setTextCursor, setOutline, setFill, rectangle, ellipse, polygon,
                line, arc, pie, setPixel, pixel, text, setTextSize, textSize, clear, sleep, key,
                pointer, loadImage, drawImage, savePicture, now, typed, wheel, playSound };

}  // namespace drawkit
