/*
 * Encodes a list of images into an animated GIF byte stream without real compression. Every frame
 * is scaled to the first frame's size. Each pixel is then mapped through paletteIndex onto the
 * fixed 256-entry palette from makePalette. The indices are written by BitWriter as 9-bit literal
 * LZW codes, with a clear code every 250 pixels. The palette is built once and written as the
 * global colour table, so frames carry no local table.
 */
#include "gif_writer.h"

#include <QColor>

#include <array>

namespace {

// With a minimum code size of 8, literals take 0 to 255, so the clear and end codes are the next
// two values.
constexpr int kClearCode = 256;
constexpr int kEndCode = 257;
// Literal codes only, 9 bits each; a clear code before the table would reach 512 entries keeps
// the code width fixed, so no compression is needed to write a valid stream.
constexpr int kLiteralsPerClear = 250;

using Palette = std::array<QRgb, 256>;

Palette makePalette()
{
    Palette palette{};
    int i = 0;
    // Entries 0 to 215 are the colour cube, index r*36 + g*6 + b with each channel in steps of 51,
    // so index 215 is white.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                palette[size_t(i++)] = qRgb(r * 51, g * 51, b * 51);
    // The remaining 40 entries are greys from 0 to 255; k = 20 gives 20*255/39 = 130.
    for (int k = 0; i < 256; ++k)
        palette[size_t(i++)] = qRgb(k * 255 / 39, k * 255 / 39, k * 255 / 39);
    return palette;
}

quint8 paletteIndex(QRgb c)
{
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    // Near-greys go to the grey ramp by rounding, which keeps them off the cube's coarse steps;
    // red to green and green to blue must each be under 8 apart. For r = 128 the index is 216 +
    // 5119/255 = 236.
    if (qAbs(r - g) < 8 && qAbs(g - b) < 8)
        return quint8(216 + (r * 39 + 127) / 255);
    // Other colours round each channel to the nearest cube step: 200 gives (200 + 25) / 51 = 4.
    const auto level = [](int v) { return (v + 25) / 51; };
    return quint8(level(r) * 36 + level(g) * 6 + level(b));
}

class BitWriter {
public:
    void put(int code)
    {
        // Codes are packed least significant bit first. Whole bytes are flushed as soon as 8 bits
        // are held, so at most 7 bits stay pending.
        m_bits |= quint32(code) << m_count;
        m_count += 9;
        while (m_count >= 8) {
            m_bytes.append(char(m_bits & 0xff));
            m_bits >>= 8;
            m_count -= 8;
        }
    }
    QByteArray finish()
    {
        // Pads the last partial byte with zero bits.
        if (m_count > 0)
            m_bytes.append(char(m_bits & 0xff));
        return m_bytes;
    }

private:
    QByteArray m_bytes;
    quint32 m_bits = 0;
    int m_count = 0;
};

void appendWord(QByteArray &out, int v)
{
    out.append(char(v & 0xff));
    out.append(char((v >> 8) & 0xff));
}

} // namespace

QByteArray writeAnimatedGif(const QList<QImage> &frames, int delayCs)
{
    if (frames.isEmpty())
        return {};
    const int width = frames.first().width();
    const int height = frames.first().height();
    static const Palette palette = makePalette();

    QByteArray out("GIF89a");
    appendWord(out, width);
    appendWord(out, height);
    out.append(char(0xf7));   // global table of 256 colours
    out.append('\0');
    out.append('\0');
    for (QRgb c : palette) {
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    out.append("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);   // loop for ever

    for (const QImage &source : frames) {
        // Converting to RGB32 lets each scanline be read as QRgb values; a frame of another size
        // is stretched to the first frame's size.
        const QImage frame = source.convertToFormat(QImage::Format_RGB32).scaled(width, height);
        out.append("\x21\xf9\x04\x04", 4);   // graphic control: keep the frame, no transparency
        appendWord(out, delayCs);
        out.append('\0');
        out.append('\0');
        out.append(',');
        appendWord(out, 0);
        appendWord(out, 0);
        appendWord(out, width);
        appendWord(out, height);
        out.append('\0');
        out.append(char(8));   // minimum code size

        BitWriter bits;
        // The decoder's table grows by one entry per code after a clear, and 258 + 250 stays below
        // 512, so the code width never has to reach 10 bits.
        bits.put(kClearCode);
        int sinceClear = 0;
        for (int y = 0; y < height; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(frame.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                bits.put(paletteIndex(line[x]));
                if (++sinceClear == kLiteralsPerClear) {
                    bits.put(kClearCode);
                    sinceClear = 0;
                }
            }
        }
        bits.put(kEndCode);
        const QByteArray data = bits.finish();
        // Image data goes out in sub-blocks of at most 255 bytes, each led by its length, and the
        // zero byte after them ends the frame.
        for (qsizetype at = 0; at < data.size(); at += 255) {
            const QByteArray block = data.mid(at, 255);
            out.append(char(block.size()));
            out.append(block);
        }
        out.append('\0');
    }
    out.append(';');
    return out;
}
