#pragma once
// The DOS text-mode translation of the files the program keeps (the notes database, the options
// file, the report): every 10 is written as 13 10, and on reading a 13 right before a 10 is
// dropped. Any other 13 is data, and so is a 13 at the very end.
#include <cstddef>
#include <cstdint>
#include <string>

namespace tvx {

// Translates n bytes into out, which has room for 2 n; the bytes written.
std::size_t text_encode_into(const std::uint8_t *p, std::size_t n, std::uint8_t *out);
std::string text_encode(const std::string &data);
std::string text_decode(const std::string &bytes);
// The same, over the bytes where they are (a large file is not held twice).
void text_decode_in_place(std::string &bytes);

// The reading side over bytes that come in pieces: a 13 at the end of one piece waits for the
// first byte of the next.
class TextDecoder {
  public:
    // Decodes from in up to end into out, at most room bytes; in is left past what was taken.
    // The bytes written.
    std::size_t decode(const std::uint8_t *&in, const std::uint8_t *end, std::uint8_t *out,
                       std::size_t room);
    // At the end of the bytes: the 13 held back, if any, into out (room for one). The bytes
    // written.
    std::size_t finish(std::uint8_t *out);

  private:
    bool held_cr_ = false;
};

} // namespace tvx
