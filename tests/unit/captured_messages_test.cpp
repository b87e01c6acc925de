// What is written on standard error while it is captured, as one line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "captured_messages.h"

// Writes straight to the descriptor, so no stdio buffer can hold text back past the end of the
// capture. The size is the limit under test and must not exceed the 1024 bytes of text.
static std::string captured(const std::string& written, int size = 256)
{
    begin_capturing_messages();
    EXPECT_EQ(write(STDERR_FILENO, written.data(), written.size()),
              static_cast<ssize_t>(written.size()));
    char text[1024];
    end_capturing_messages(text, size);
    return text;
}

TEST(CapturedMessages, AreJoinedIntoOneLine)
{
    EXPECT_EQ(captured(""), "");
    EXPECT_EQ(captured("Invalid MIT-MAGIC-COOKIE-1 key\n"), "Invalid MIT-MAGIC-COOKIE-1 key");
    EXPECT_EQ(captured("Authorization required, but no authorization protocol specified\n\n"),
              "Authorization required, but no authorization protocol specified");
    EXPECT_EQ(captured("Xlib: connection refused\r\nXlib: No protocol specified\n"),
              "Xlib: connection refused; Xlib: No protocol specified");
    // Five characters fit before the closing zero, yet four are expected: a separator that doesn't
    // fit whole is dropped, not cut to its semicolon.
    EXPECT_EQ(captured("a\nb\nc", 6), "a; b") << "cut short to fit, with the closing zero";
}

TEST(CapturedMessages, StandardErrorIsBackAfterwards)
{
    captured("kept\n");
    FILE* saved = tmpfile();
    ASSERT_NE(saved, nullptr);
    int original = dup(STDERR_FILENO);
    dup2(fileno(saved), STDERR_FILENO);
    // A second capture, now with standard error on the temporary file, must restore that file and
    // not the descriptor the first capture saw.
    captured("kept\n");
    fputs("after\n", stderr);
    fflush(stderr);
    dup2(original, STDERR_FILENO);
    close(original);
    char text[16] = {};
    rewind(saved);
    // Six bytes are exactly "after\n", so the captured "kept\n" did not leak into the file.
    EXPECT_EQ(fread(text, 1, sizeof text - 1, saved), 6u);
    EXPECT_STREQ(text, "after\n");
    fclose(saved);
}
