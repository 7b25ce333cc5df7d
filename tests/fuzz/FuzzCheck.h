#pragma once

// What every fuzz target shares: a check that stops the run, so libFuzzer keeps the input that
// broke a promise, and the reading of the fuzzer's bytes into the routines' arguments.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fuzz {

[[noreturn]] inline void failed(const char* condition, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: broken promise: %s\n", file, line, condition);
    std::abort();
}

// Text shown in a failure report: control characters and non-ASCII as escapes.
inline QByteArray shown(const QString& text)
{
    QByteArray out;
    for (QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f)
            out += char(c.unicode());
        else
            out += "\\u" + QByteArray::number(c.unicode(), 16).rightJustified(4, '0');
    }
    return out;
}

// The fuzzer's bytes as: a first byte of option bits, then the text. Bit 7 of the options
// chooses how the text is read (below); the targets use bits 0 to 6. Hand-written seed files
// start with one printable character for the options, so their text is UTF-8.
struct Input {
    std::uint8_t options = 0;
    QByteArray rest;

    Input(const std::uint8_t* data, std::size_t size)
    {
        if (size > 0) {
            options = data[0];
            rest = QByteArray(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
        }
    }
    bool bit(int n) const { return (options >> n) & 1; }
    // Bits `from` upwards, `count` of them, as a number.
    int bits(int from, int count) const { return (options >> from) & ((1 << count) - 1); }
    // The text as the program receives it: read as UTF-8 (invalid sequences become
    // replacement characters, as for a file), or with bit 7 set, as raw UTF-16 code units, so
    // that anything a text box can hold, lone surrogates included, reaches the routine.
    QString text() const
    {
        if (!bit(7))
            return QString::fromUtf8(rest);
        QString units(rest.size() / 2, Qt::Uninitialized);
        std::memcpy(units.data(), rest.constData(), size_t(units.size()) * sizeof(QChar));
        return units;
    }
};

} // namespace fuzz

#define FUZZ_CHECK(condition) \
    ((condition) ? void(0) : ::fuzz::failed(#condition, __FILE__, __LINE__))

// A failed check that also shows the text it was about.
#define FUZZ_CHECK_TEXT(condition, text)                                                        \
    ((condition) ? void(0)                                                                      \
                 : (std::fprintf(stderr, "text: \"%s\"\n", ::fuzz::shown(text).constData()),    \
                    ::fuzz::failed(#condition, __FILE__, __LINE__)))
