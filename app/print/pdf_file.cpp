#include "print/pdf_file.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QPainterPath>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <utility>

namespace ledravine {

namespace {

constexpr int kCatalog = 1;
constexpr int kPageTree = 2;
constexpr int kInfo = 3;
// The fonts, which every page shares.
constexpr int kResources = 4;
// Glyphs closer to where the previous advance left them than this (in
// points) are written without a shift.
constexpr double kSnap = 0.02;

// A shift between two glyphs wider than this share of the size starts a
// new piece of text (the next cell of a row) instead of a shift inside one.
constexpr double kNewPiece = 0.5;

qint64 hundredthsOf(double value)
{
    return std::llround(value * 100);
}

// Without the allocation QByteArray::number makes: a page holds thousands.
void appendInteger(QByteArray& out, qint64 value)
{
    char digits[24];
    char* end = digits + sizeof digits;
    char* start = end;
    const bool negative = value < 0;
    quint64 rest = negative ? quint64(0) - quint64(value) : quint64(value);
    do {
        *--start = char('0' + rest % 10);
        rest /= 10;
    } while (rest);
    if (negative)
        *--start = '-';
    out.append(start, end - start);
}

// A number given in hundredths, as PDF writes them ("12.5", "-3").
void appendHundredths(QByteArray& out, qint64 hundredths)
{
    if (hundredths < 0) {
        out.append('-');
        hundredths = -hundredths;
    }
    appendInteger(out, hundredths / 100);
    const int fraction = int(hundredths % 100);
    if (fraction == 0)
        return;
    out.append('.');
    out.append(char('0' + fraction / 10));
    if (fraction % 10)
        out.append(char('0' + fraction % 10));
}

// A number with at most two decimals.
void appendNumber(QByteArray& out, double value)
{
    appendHundredths(out, hundredthsOf(value));
}

// A glyph's code as the two bytes of a literal string, escaped where a
// reader would take a byte for the string's end or a line's.
void appendCode(QByteArray& out, quint16 code)
{
    for (const char byte : {char(code >> 8), char(code & 0xFF)}) {
        switch (byte) {
        case '(':
        case ')':
        case '\\':
            out.append('\\');
            out.append(byte);
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\n':
            out.append("\\n");
            break;
        default:
            out.append(byte);
        }
    }
}

void appendHex4(QByteArray& out, quint32 value)
{
    static const char digits[] = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4)
        out.append(digits[(value >> shift) & 0xF]);
}

// A text string in UTF-16 with its byte order mark, as a hex string.
QByteArray textString(const QString& text)
{
    QByteArray out("<FEFF");
    for (const QChar c : text)
        appendHex4(out, c.unicode());
    return out + '>';
}

QByteArray deflated(const QByteArray& data)
{
    // qCompress puts the length before the zlib stream.
    return qCompress(data, 6).sliced(4);
}

}  // namespace

// A font embedded once, whatever the sizes it is drawn at.
struct PdfFile::Font
{
    explicit Font(const QRawFont& font)
        : raw(font)
        , file(font)
        , codeOfGlyph(std::size_t(file.glyphCount()), 0)
    {
    }

    // The glyph's code in the PDF's strings. Codes are given from 1 in the
    // order the glyphs are first drawn: a report uses a few hundred glyphs
    // of the thousands a font holds, so the high byte of each code is
    // nearly always zero, which compresses well.
    quint16 codeOf(quint32 glyph)
    {
        if (glyph >= codeOfGlyph.size())
            return 0;
        quint16& code = codeOfGlyph[glyph];
        if (code == 0 && glyph != 0) {
            code = quint16(glyphOfCode.size());
            glyphOfCode << glyph;
        }
        return code;
    }

    QRawFont raw;
    TrueTypeFont file;
    // The resource name's number ("/F3") and the first of its six objects;
    // 0 for a font that cannot be embedded.
    int resource = 0;
    int object = 0;
    std::vector<quint16> codeOfGlyph;
    // Code 0 is the missing glyph.
    QList<quint32> glyphOfCode{0};
};

PdfFile::PdfFile(QSizeF pageSize, double unitsPerPoint, const QString& title)
    : m_pageSize(pageSize)
    , m_unitsPerPoint(unitsPerPoint)
    , m_title(title)
{
    m_out.append("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    // The catalog, the page tree, the information and the resources,
    // written last.
    while (m_offsets.size() < kResources)
        newObject();
}

PdfFile::~PdfFile() = default;

int PdfFile::newObject()
{
    m_offsets.append(0);
    return int(m_offsets.size());
}

void PdfFile::startObject(int number)
{
    m_offsets[number - 1] = m_out.size();
    m_out.append(QByteArray::number(number) + " 0 obj\n");
}

void PdfFile::writeStream(int number, const QByteArray& data, const QByteArray& dictionary)
{
    const QByteArray packed = deflated(data);
    startObject(number);
    m_out.append("<< /Length " + QByteArray::number(packed.size()) + " /Filter /FlateDecode" + dictionary
                 + " >>\nstream\n");
    m_out.append(packed);
    m_out.append("\nendstream\nendobj\n");
}

void PdfFile::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    appendNumber(m_content, color.redF());
    m_content.append(' ');
    appendNumber(m_content, color.greenF());
    m_content.append(' ');
    appendNumber(m_content, color.blueF());
    m_content.append(" rg\n");
}

void PdfFile::endText()
{
    if (!m_inText)
        return;
    m_content.append("ET\n");
    m_inText = false;
}

void PdfFile::fillRects(const QList<QRectF>& rects, const QColor& color)
{
    if (rects.isEmpty())
        return;
    endText();
    setColor(color);
    for (const QRectF& rect : rects) {
        appendNumber(m_content, rect.x() / m_unitsPerPoint);
        m_content.append(' ');
        appendNumber(m_content, m_pageSize.height() - rect.bottom() / m_unitsPerPoint);
        m_content.append(' ');
        appendNumber(m_content, rect.width() / m_unitsPerPoint);
        m_content.append(' ');
        appendNumber(m_content, rect.height() / m_unitsPerPoint);
        m_content.append(" re\n");
    }
    m_content.append("f\n");
}

PdfFile::Font& PdfFile::fontOf(const QRawFont& raw)
{
    // The runs of one size share a font engine, which compares quickly;
    // the other sizes of a font are found by its name and style.
    for (const auto& [size, font] : std::as_const(m_sizes))
        if (size == raw)
            return *font;
    const auto same = std::find_if(m_fonts.begin(), m_fonts.end(), [&raw](const std::unique_ptr<Font>& font) {
        return font->raw.familyName() == raw.familyName() && font->raw.styleName() == raw.styleName()
            && font->raw.weight() == raw.weight() && font->raw.style() == raw.style();
    });
    Font* found = same != m_fonts.end() ? same->get() : nullptr;
    if (!found) {
        m_fonts.push_back(std::make_unique<Font>(raw));
        found = m_fonts.back().get();
        // A font we cannot embed gets no objects: its glyphs are drawn as
        // shapes.
        if (found->file.valid()) {
            found->resource = int(m_fonts.size());
            found->object = newObject();
            for (int more = 0; more < 5; ++more)
                newObject();
        }
    }
    m_sizes.append({raw, found});
    return *found;
}

void PdfFile::drawGlyphs(QPointF origin, const QGlyphRun& run, const QColor& color)
{
    const QList<quint32> glyphs = run.glyphIndexes();
    if (glyphs.isEmpty())
        return;
    Font& font = fontOf(run.rawFont());
    if (!font.file.valid()) {
        drawOutlines(origin, run, color);
        return;
    }
    const QList<QPointF> positions = run.positions();
    const double size = run.rawFont().pixelSize() / m_unitsPerPoint;
    const double unitsToPoints = size / font.file.unitsPerEm();
    // The texts between two shapes are one text object: each piece starts
    // with a move from where the previous one started, in hundredths of a
    // point, so that the columns and rows of a table repeat the same moves,
    // which compresses well.
    if (!m_inText) {
        m_content.append("BT\n");
        m_inText = true;
        m_textFont = 0;
        m_pieceX = 0;
        m_pieceY = 0;
    }
    const qint64 sizeHundredths = hundredthsOf(size);
    if (m_textFont != font.resource || m_textSize != sizeHundredths) {
        m_textFont = font.resource;
        m_textSize = sizeHundredths;
        m_content.append("/F");
        appendInteger(m_content, font.resource);
        m_content.append(' ');
        appendHundredths(m_content, sizeHundredths);
        m_content.append(" Tf\n");
    }
    setColor(color);
    bool open = false;
    double penX = 0;
    for (qsizetype index = 0; index < glyphs.size(); ++index) {
        const quint32 glyph = glyphs[index];
        const double x = (origin.x() + positions[index].x()) / m_unitsPerPoint;
        const double y = m_pageSize.height() - (origin.y() + positions[index].y()) / m_unitsPerPoint;
        const qint64 baseline = hundredthsOf(y);
        if (!open || baseline != m_pieceY || std::abs(x - penX) > kNewPiece * size) {
            if (open)
                m_content.append(")] TJ\n");
            const qint64 start = hundredthsOf(x);
            appendHundredths(m_content, start - m_pieceX);
            m_content.append(' ');
            appendHundredths(m_content, baseline - m_pieceY);
            m_content.append(" Td [(");
            open = true;
            m_pieceX = start;
            m_pieceY = baseline;
            penX = double(start) / 100.0;
        } else if (std::abs(x - penX) > kSnap) {
            // A shift in thousandths of the size, positive to the left.
            const qint64 shift = std::llround((penX - x) * 1000 / size);
            m_content.append(')');
            appendInteger(m_content, shift);
            m_content.append('(');
            penX -= double(shift) * size / 1000;
        }
        appendCode(m_content, font.codeOf(glyph));
        penX += font.file.advance(glyph) * unitsToPoints;
    }
    m_content.append(")] TJ\n");
}

void PdfFile::drawOutlines(QPointF origin, const QGlyphRun& run, const QColor& color)
{
    endText();
    setColor(color);
    const auto point = [this](qreal x, qreal y) {
        appendNumber(m_content, x / m_unitsPerPoint);
        m_content.append(' ');
        appendNumber(m_content, m_pageSize.height() - y / m_unitsPerPoint);
        m_content.append(' ');
    };
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    bool drawn = false;
    for (qsizetype index = 0; index < glyphs.size(); ++index) {
        const QPainterPath path = run.rawFont().pathForGlyph(glyphs[index]).translated(origin + positions[index]);
        for (int at = 0; at < path.elementCount(); ++at) {
            const QPainterPath::Element element = path.elementAt(at);
            switch (element.type) {
            case QPainterPath::MoveToElement:
                point(element.x, element.y);
                m_content.append("m\n");
                break;
            case QPainterPath::LineToElement:
                point(element.x, element.y);
                m_content.append("l\n");
                break;
            case QPainterPath::CurveToElement:
                if (at + 2 >= path.elementCount())
                    break;
                point(element.x, element.y);
                point(path.elementAt(at + 1).x, path.elementAt(at + 1).y);
                point(path.elementAt(at + 2).x, path.elementAt(at + 2).y);
                m_content.append("c\n");
                at += 2;
                break;
            case QPainterPath::CurveToDataElement:
                break;
            }
            drawn = true;
        }
    }
    if (drawn)
        m_content.append("f\n");
}

void PdfFile::drawRepeated(int key, const std::function<void(PageCanvas&)>& draw)
{
    endText();
    int& form = m_forms[key];
    if (form == 0) {
        // Drawn once into a form of its own, with the page's state put
        // back after it.
        form = newObject();
        QByteArray page = std::exchange(m_content, QByteArray());
        const QColor pageColor = std::exchange(m_color, QColor());
        draw(*this);
        endText();
        const QByteArray drawn = std::exchange(m_content, std::move(page));
        m_color = pageColor;
        QByteArray dictionary(" /Type /XObject /Subtype /Form /BBox [0 0 ");
        appendNumber(dictionary, m_pageSize.width());
        dictionary.append(' ');
        appendNumber(dictionary, m_pageSize.height());
        dictionary.append("] /Resources 4 0 R");
        writeStream(form, drawn, dictionary);
    }
    // The form's colours end with it.
    m_content.append("q /R");
    appendInteger(m_content, key);
    m_content.append(" Do Q\n");
}

void PdfFile::endPage()
{
    endText();
    const int content = newObject();
    writeStream(content, m_content);
    const int page = newObject();
    startObject(page);
    m_out.append("<< /Type /Page /Parent 2 0 R /Contents ");
    appendInteger(m_out, content);
    m_out.append(" 0 R >>\nendobj\n");
    m_pages << page;
    m_content.clear();
    m_color = QColor();
}

void PdfFile::newPage()
{
    endPage();
}

void PdfFile::writeFont(const Font& font)
{
    const TrueTypeFont& file = font.file;
    const QList<quint32>& glyphs = font.glyphOfCode;
    const double toThousandths = 1000.0 / file.unitsPerEm();
    // A subset's name starts with a tag of six capitals of its own.
    QByteArray tag;
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromRawData(reinterpret_cast<const char*>(glyphs.constData()),
                                                         glyphs.size() * qsizetype(sizeof(quint32))),
                                 QCryptographicHash::Md5);
    for (int letter = 0; letter < 6; ++letter)
        tag.append(char('A' + quint8(digest.at(letter)) % 26));
    const QByteArray name = tag + '+' + file.postScriptName().toLatin1();

    const int type0 = font.object;
    const int cidFont = type0 + 1;
    const int descriptor = type0 + 2;
    const int fontFile = type0 + 3;
    const int toUnicode = type0 + 4;
    const int glyphMap = type0 + 5;
    startObject(type0);
    m_out.append("<< /Type /Font /Subtype /Type0 /BaseFont /" + name + " /Encoding /Identity-H /DescendantFonts ["
                 + QByteArray::number(cidFont) + " 0 R] /ToUnicode " + QByteArray::number(toUnicode)
                 + " 0 R >>\nendobj\n");

    // The codes' widths, from code 0 on.
    startObject(cidFont);
    m_out.append("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name
                 + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor "
                 + QByteArray::number(descriptor) + " 0 R /CIDToGIDMap " + QByteArray::number(glyphMap)
                 + " 0 R /DW 0 /W [0 [");
    for (const quint32 glyph : glyphs) {
        appendNumber(m_out, file.advance(glyph) * toThousandths);
        m_out.append(' ');
    }
    m_out.append("]] >>\nendobj\n");

    startObject(descriptor);
    m_out.append("<< /Type /FontDescriptor /FontName /" + name + " /Flags 32 /FontBBox [");
    for (const int edge : file.boundingBox()) {
        appendNumber(m_out, edge * toThousandths);
        m_out.append(' ');
    }
    m_out.append("] /ItalicAngle 0 /Ascent ");
    appendNumber(m_out, file.ascent() * toThousandths);
    m_out.append(" /Descent ");
    appendNumber(m_out, file.descent() * toThousandths);
    m_out.append(" /CapHeight ");
    appendNumber(m_out, file.capHeight() * toThousandths);
    m_out.append(" /StemV 80 /FontFile2 " + QByteArray::number(fontFile) + " 0 R >>\nendobj\n");

    const QByteArray subset = file.subset(QSet<quint32>(glyphs.begin(), glyphs.end()));
    writeStream(fontFile, subset, " /Length1 " + QByteArray::number(subset.size()));

    // Each code's glyph, two bytes big-endian.
    QByteArray map;
    map.reserve(glyphs.size() * 2);
    for (const quint32 glyph : glyphs) {
        map.append(char(glyph >> 8));
        map.append(char(glyph & 0xFF));
    }
    writeStream(glyphMap, map);

    // Each code back to the first character the font draws with its glyph.
    QHash<quint32, char32_t> characters;
    QList<QChar> chars;
    chars.reserve(0xFFFF);
    for (char32_t code = 0x20; code <= 0xFFFF; ++code)
        if (!QChar::isSurrogate(code))
            chars << QChar(code);
    QList<quint32> found(chars.size());
    int count = int(found.size());
    if (font.raw.glyphIndexesForChars(chars.constData(), int(chars.size()), found.data(), &count))
        for (qsizetype index = 0; index < std::min<qsizetype>(count, chars.size()); ++index)
            if (found[index] != 0 && !characters.contains(found[index]))
                characters.insert(found[index], chars[index].unicode());
    QByteArray cmap("/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                    "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                    "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                    "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n");
    QList<std::pair<quint16, char32_t>> mapped;
    for (qsizetype code = 1; code < glyphs.size(); ++code)
        if (characters.contains(glyphs[code]))
            mapped.append({quint16(code), characters.value(glyphs[code])});
    for (qsizetype start = 0; start < mapped.size(); start += 100) {
        const qsizetype end = std::min<qsizetype>(start + 100, mapped.size());
        cmap.append(QByteArray::number(end - start) + " beginbfchar\n");
        for (qsizetype index = start; index < end; ++index) {
            cmap.append('<');
            appendHex4(cmap, mapped[index].first);
            cmap.append("> <");
            appendHex4(cmap, mapped[index].second);
            cmap.append(">\n");
        }
        cmap.append("endbfchar\n");
    }
    cmap.append("endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n");
    writeStream(toUnicode, cmap);
}

QByteArray PdfFile::finish()
{
    endPage();
    for (const std::unique_ptr<Font>& font : m_fonts)
        if (font->object != 0)
            writeFont(*font);

    startObject(kCatalog);
    m_out.append("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    // Every page has the same paper and the same fonts, from here.
    startObject(kPageTree);
    m_out.append("<< /Type /Pages /MediaBox [0 0 ");
    appendNumber(m_out, m_pageSize.width());
    m_out.append(' ');
    appendNumber(m_out, m_pageSize.height());
    m_out.append("] /Resources 4 0 R /Count " + QByteArray::number(m_pages.size()) + " /Kids [");
    for (const int page : std::as_const(m_pages))
        m_out.append(QByteArray::number(page) + " 0 R ");
    m_out.append("] >>\nendobj\n");
    startObject(kResources);
    m_out.append("<< /ProcSet [/PDF /Text] /Font <<");
    for (const std::unique_ptr<Font>& font : m_fonts)
        if (font->object != 0)
            m_out.append(" /F" + QByteArray::number(font->resource) + ' ' + QByteArray::number(font->object) + " 0 R");
    m_out.append(" >> /XObject <<");
    for (auto form = m_forms.cbegin(); form != m_forms.cend(); ++form)
        m_out.append(" /R" + QByteArray::number(form.key()) + ' ' + QByteArray::number(form.value()) + " 0 R");
    m_out.append(" >> >>\nendobj\n");
    startObject(kInfo);
    const QByteArray now = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
    m_out.append("<< /Title " + textString(m_title)
                 + " /Creator (LEDRAVINE) /Producer (LEDRAVINE) /CreationDate (D:" + now + "Z) >>\nendobj\n");

    const qsizetype xref = m_out.size();
    m_out.append("xref\n0 " + QByteArray::number(m_offsets.size() + 1) + "\n0000000000 65535 f \n");
    for (const qsizetype offset : std::as_const(m_offsets))
        m_out.append(QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n");
    m_out.append("trailer\n<< /Size " + QByteArray::number(m_offsets.size() + 1)
                 + " /Root 1 0 R /Info 3 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n");
    return std::move(m_out);
}

}  // namespace ledravine
