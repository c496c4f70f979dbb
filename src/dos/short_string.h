// A text of at most 255 bytes, like the length-counted strings the program
// keeps: appending past the limit drops the excess, so it can never overflow.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace vexilo {

class ShortString {
public:
    static constexpr std::size_t MaxLength = 255;

    constexpr ShortString() = default;
    ShortString(std::string_view text) { assign(text); }  // NOLINT: implicit by design

    void assign(std::string_view text) {
        len_ = 0;
        append(text);
    }
    void append(std::string_view text) {
        std::size_t room = MaxLength - len_;
        std::size_t n = text.size() < room ? text.size() : room;
        if (n) std::memcpy(data_ + len_, text.data(), n);
        len_ = static_cast<uint8_t>(len_ + n);
    }
    void push_back(char c) {
        if (len_ < MaxLength) data_[len_++] = c;
    }
    void pop_back() {
        if (len_) --len_;
    }
    void truncate(std::size_t n) {
        if (n < len_) len_ = static_cast<uint8_t>(n);
    }
    // Sets the character at 0-based index i when it exists.
    void set(std::size_t i, char c) {
        if (i < len_) data_[i] = c;
    }

    std::size_t size() const { return len_; }
    bool empty() const { return len_ == 0; }
    char operator[](std::size_t i) const { return data_[i]; }
    std::string_view view() const { return {data_, len_}; }
    operator std::string_view() const { return view(); }  // NOLINT: implicit by design

    friend bool operator==(const ShortString& a, const ShortString& b) { return a.view() == b.view(); }
    friend bool operator==(const ShortString& a, std::string_view b) { return a.view() == b; }

    ShortString& operator+=(std::string_view text) {
        append(text);
        return *this;
    }
    friend ShortString operator+(ShortString a, std::string_view b) {
        a.append(b);
        return a;
    }

private:
    uint8_t len_ = 0;
    char data_[MaxLength] = {};
};

}  // namespace vexilo
