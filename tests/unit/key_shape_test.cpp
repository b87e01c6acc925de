/*
 * Checks whole_key, which is given the bytes of a key received so far and their number, and tells
 * whether the key is complete. A table of complete keys is fed in one byte longer at a time, and
 * separate tests cover a lone escape and each possible third byte of a CSI sequence.
 */
#include <gtest/gtest.h>

#include <string>

#include "key_shape.h"

namespace {

struct Shape {
    const char* name;
    // A hex escape takes in every hex digit after it, so a key such as Alt+a would need its
    // literal split after \x1b.
    std::string bytes;  // the whole key
};

// Every shape of key a terminal sends. Each must be whole after its last byte
// and after no byte before it.
const Shape shapes[] = {
    {"ASCII letter", "k"},
    {"Ctrl-S", "\x13"},
    {"DEL", "\x7f"},
    {"2-byte UTF-8 (e acute)", "\xc3\xa9"},
    {"2-byte UTF-8, the first lead (U+0080)", "\xc2\x80"},
    {"2-byte UTF-8, the last lead (U+07FF)", "\xdf\xbf"},
    {"3-byte UTF-8 (euro sign)", "\xe2\x82\xac"},
    {"3-byte UTF-8, the first lead (Devanagari A)", "\xe0\xa4\x85"},
    {"3-byte UTF-8, the last lead (U+FFFD)", "\xef\xbf\xbd"},
    {"4-byte UTF-8 (musical G clef)", "\xf0\x9d\x84\x9e"},
    {"4-byte UTF-8, the last lead (U+10FFFF)", "\xf4\x8f\xbf\xbf"},
    {"Alt+x", "\x1bx"},
    {"arrow up (CSI A)", "\x1b[A"},
    {"F5 (CSI with a parameter)", "\x1b[15~"},
    {"Shift+F5 (CSI with two parameters)", "\x1b[15;2~"},
    {"Ctrl+arrow (CSI 1;5C)", "\x1b[1;5C"},
    {"F1 (SS3 P)", "\x1bOP"},
    {"keypad Enter (SS3 M)", "\x1bOM"},
    {"Linux console F1 (ESC [ [ A)", "\x1b[[A"},
    {"Linux console F5 (ESC [ [ E)", "\x1b[[E"},
};

TEST(WholeKey, EveryShapeIsWholeAtItsLastByteAndNotBefore)
{
    for (const Shape& shape : shapes) {
        const auto* key = reinterpret_cast<const unsigned char*>(shape.bytes.data());
        const int length = static_cast<int>(shape.bytes.size());
        // F5 is five bytes, so lengths 1 to 4 must be refused and only 5 accepted.
        for (int got = 1; got < length; got++)
            EXPECT_FALSE(whole_key(key, got)) << shape.name << ": whole after " << got;
        EXPECT_TRUE(whole_key(key, length)) << shape.name;
    }
}

TEST(WholeKey, EscapeAloneWaitsForWhatMayFollow)
{
    const unsigned char escape[] = {0x1b};
    EXPECT_FALSE(whole_key(escape, 1));
}

TEST(WholeKey, CsiParametersAndIntermediatesDoNotEndIt)
{
    // Parameter bytes 0x30-0x3F and intermediate bytes 0x20-0x2F go on; the
    // final byte is 0x40-0x7E.
    for (int byte = 0x20; byte <= 0x7E; byte++) {
        const unsigned char key[] = {0x1b, '[', static_cast<unsigned char>(byte)};
        // The bracket, 0x5B, lies in the final-byte range but here opens a Linux console function
        // key, so one more byte is due: 0x3F goes on, 0x40 ends the key, 0x5B goes on, 0x5C ends
        // it.
        EXPECT_EQ(whole_key(key, 3), byte >= 0x40 && byte != '[') << "byte " << byte;
    }
}

}  // namespace
