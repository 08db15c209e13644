/*
 * Reads the tables of a TrueType font and builds from them a smaller font file holding chosen
 * glyphs. The constructor copies metrics and tables, and sets m_valid last, once the required
 * tables have passed their size checks. subset() then extends the requested set with the parts of
 * composite glyphs, rebuilds the outlines and their offsets, and writes a new table directory
 * followed by the tables. Reads outside the data give 0, so short tables lead to empty glyphs or
 * default values instead of reads past the buffer.
 */
#include "print/true_type.h"

#include <QtEndian>

#include <algorithm>

namespace ledravine {

namespace {

// Big-endian reads that give 0 past the end of the data.
quint16 u16(const QByteArray& data, qsizetype at)
{
    if (at < 0 || at + 2 > data.size())
        return 0;
    return qFromBigEndian<quint16>(data.constData() + at);
}

qint16 s16(const QByteArray& data, qsizetype at)
{
    return qint16(u16(data, at));
}

quint32 u32(const QByteArray& data, qsizetype at)
{
    if (at < 0 || at + 4 > data.size())
        return 0;
    return qFromBigEndian<quint32>(data.constData() + at);
}

void putU16(QByteArray& data, quint16 value)
{
    char bytes[2];
    qToBigEndian(value, bytes);
    data.append(bytes, 2);
}

void putU32(QByteArray& data, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    data.append(bytes, 4);
}

// Sums the table as big-endian 32-bit words, wrapping on overflow and reading a short last word as
// if padded with zeros. The bytes 00 00 00 01 80 give 0x00000001 + 0x80000000 = 0x80000001.
quint32 checksum(const QByteArray& table)
{
    quint32 sum = 0;
    for (qsizetype at = 0; at < table.size(); at += 4) {
        quint32 word = 0;
        for (int byte = 0; byte < 4; ++byte)
            word = (word << 8) | quint8(at + byte < table.size() ? table.at(at + byte) : 0);
        sum += word;
    }
    return sum;
}

// The PostScript name (name 6) from the naming table, in ASCII.
QString postScriptNameIn(const QByteArray& names)
{
    const quint16 count = u16(names, 2);
    const quint16 strings = u16(names, 4);
    for (quint16 index = 0; index < count; ++index) {
        // Name records are 12 bytes each after a 6-byte header: platform at 0, name number at 6,
        // length at 8, and at 10 an offset counted from the string area.
        const qsizetype record = 6 + qsizetype(index) * 12;
        if (u16(names, record + 6) != 6)
            continue;
        const quint16 platform = u16(names, record);
        const qsizetype at = qsizetype(strings) + u16(names, record + 10);
        const QByteArray bytes = names.mid(at, u16(names, record + 8));
        QString name;
        // Platforms 0 and 3 store UTF-16 big-endian, hence two bytes per character; an odd last
        // byte is ignored.
        if (platform == 3 || platform == 0) {
            for (qsizetype unit = 0; unit + 1 < bytes.size(); unit += 2)
                name.append(QChar(u16(bytes, unit)));
        } else {
            name = QString::fromLatin1(bytes);
        }
        if (!name.isEmpty())
            return name;
    }
    return {};
}

// What a PDF font name may hold.
QString cleanName(const QString& name)
{
    QString clean;
    for (const QChar c : name)
        if ((c.isLetterOrNumber() && c.unicode() < 128) || c == u'-' || c == u'_')
            clean.append(c);
    return clean;
}

// The glyphs a composite glyph is built from.
QList<quint32> componentsOf(const QByteArray& glyph)
{
    QList<quint32> components;
    // A negative contour count marks a composite glyph. An empty glyph reads as 0 here and so has
    // no components.
    if (s16(glyph, 0) >= 0)
        return components;
    constexpr quint16 argsAreWords = 0x1;
    constexpr quint16 hasScale = 0x8;
    constexpr quint16 moreComponents = 0x20;
    constexpr quint16 hasXYScale = 0x40;
    constexpr quint16 hasTwoByTwo = 0x80;
    // Component records start after the 10-byte glyph header. Their length varies with the flags:
    // word arguments and a single scale make 4 + 4 + 2 = 10 bytes, byte arguments without a scale
    // 4 + 2 = 6.
    qsizetype at = 10;
    quint16 flags = moreComponents;
    while ((flags & moreComponents) && at + 4 <= glyph.size()) {
        flags = u16(glyph, at);
        components << u16(glyph, at + 2);
        at += 4 + ((flags & argsAreWords) ? 4 : 2);
        if (flags & hasScale)
            at += 2;
        else if (flags & hasXYScale)
            at += 4;
        else if (flags & hasTwoByTwo)
            at += 8;
    }
    return components;
}

}  // namespace

TrueTypeFont::TrueTypeFont(const QRawFont& font)
{
    const QByteArray head = font.fontTable("head");
    const QByteArray hhea = font.fontTable("hhea");
    const QByteArray maxp = font.fontTable("maxp");
    const QByteArray hmtx = font.fontTable("hmtx");
    m_loca = font.fontTable("loca");
    m_glyf = font.fontTable("glyf");
    if (head.size() < 54 || hhea.size() < 36 || maxp.size() < 6 || m_loca.isEmpty() || m_glyf.isEmpty())
        return;
    m_unitsPerEm = std::max<int>(16, u16(head, 18));
    m_boundingBox = {s16(head, 36), s16(head, 38), s16(head, 40), s16(head, 42)};
    m_longOffsets = s16(head, 50) == 1;
    m_ascent = s16(hhea, 4);
    m_descent = s16(hhea, 6);
    m_glyphCount = u16(maxp, 4);
    const QByteArray os2 = font.fontTable("OS/2");
    m_capHeight = u16(os2, 0) >= 2 && os2.size() >= 90 ? s16(os2, 88) : m_ascent;
    // Each full entry of "hmtx" takes 4 bytes, the advance then the side bearing. Limiting the
    // count to what the table holds keeps a short table from adding false zero advances.
    const int metrics = std::min<int>(u16(hhea, 34), int(hmtx.size() / 4));
    if (metrics <= 0)
        return;
    m_advances.reserve(metrics);
    for (int glyph = 0; glyph < metrics; ++glyph)
        m_advances << u16(hmtx, qsizetype(glyph) * 4);
    m_postScriptName = cleanName(postScriptNameIn(font.fontTable("name")));
    if (m_postScriptName.isEmpty())
        m_postScriptName = cleanName(font.familyName() + u'-' + font.styleName());
    // What a reader needs to draw the glyphs of a font embedded in a PDF;
    // "loca" and "glyf" are rebuilt for each subset.
    for (const char* tag : {"cvt ", "fpgm", "head", "hhea", "hmtx", "maxp", "prep"}) {
        const QByteArray table = font.fontTable(tag);
        if (!table.isEmpty())
            m_tables.append({QByteArray(tag), table});
    }
    m_valid = true;
}

int TrueTypeFont::advance(quint32 glyph) const
{
    if (m_advances.isEmpty())
        return 0;
    // Glyphs past the metrics take the last advance, as the format says.
    return glyph < quint32(m_glyphCount) ? m_advances.value(qsizetype(glyph), m_advances.last()) : 0;
}

QByteArray TrueTypeFont::glyphData(quint32 glyph) const
{
    if (glyph >= quint32(m_glyphCount))
        return {};
    // Short offsets are stored halved, so a stored 150 means byte 300. A glyph ends where the next
    // one starts, which is why "loca" has one entry more than there are glyphs.
    const qsizetype start =
        m_longOffsets ? u32(m_loca, qsizetype(glyph) * 4) : 2 * qsizetype(u16(m_loca, qsizetype(glyph) * 2));
    const qsizetype end =
        m_longOffsets ? u32(m_loca, qsizetype(glyph + 1) * 4) : 2 * qsizetype(u16(m_loca, (qsizetype(glyph) + 1) * 2));
    // Equal offsets are normal for a glyph without an outline, such as a space.
    if (end <= start || end > m_glyf.size())
        return {};
    return m_glyf.mid(start, end - start);
}

QByteArray TrueTypeFont::subset(const QSet<quint32>& used) const
{
    // The glyphs asked for, the missing glyph, and what composites borrow.
    QSet<quint32> kept = used;
    kept.insert(0);
    // Components may themselves be composite, so each new one is queued in turn. Queuing only
    // glyphs not yet in `kept` ends the loop even if glyphs refer to each other in a circle.
    QList<quint32> pending(kept.begin(), kept.end());
    while (!pending.isEmpty()) {
        for (const quint32 component : componentsOf(glyphData(pending.takeLast())))
            if (!kept.contains(component)) {
                kept.insert(component);
                pending << component;
            }
    }
    QByteArray glyf;
    QByteArray loca;
    for (quint32 glyph = 0; glyph < quint32(m_glyphCount); ++glyph) {
        // The offset is written for dropped glyphs too: it equals the next one, which marks the
        // glyph as empty and keeps the numbering. A kept glyph of 13 bytes at offset 0 gets 3 zero
        // bytes, so the next starts at 16.
        putU32(loca, quint32(glyf.size()));
        if (kept.contains(glyph)) {
            glyf.append(glyphData(glyph));
            glyf.append(QByteArray((4 - glyf.size() % 4) % 4, '\0'));
        }
    }
    putU32(loca, quint32(glyf.size()));

    QList<std::pair<QByteArray, QByteArray>> tables = m_tables;
    tables.append({QByteArrayLiteral("glyf"), glyf});
    tables.append({QByteArrayLiteral("loca"), loca});
    // The format wants the directory in ascending tag order, because readers may search it by
    // halves.
    std::sort(tables.begin(), tables.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // This changes the local copy only; m_tables keeps the font's own "head". It has to come
    // before the directory is written, since the checksums there cover these bytes.
    for (auto& [tag, table] : tables)
        if (tag == "head") {
            // Long offsets in "loca"; the whole-file checksum is not kept.
            qToBigEndian<quint32>(0, table.data() + 8);
            qToBigEndian<qint16>(1, table.data() + 50);
        }

    QByteArray file;
    const quint16 count = quint16(tables.size());
    quint16 power = 1;
    quint16 selector = 0;
    // Finds the largest power of two not above the table count, for the directory's search fields.
    // With 9 tables, power is 8 and selector 3, so the fields are 128, 3 and 9 * 16 - 128 = 16.
    while (power * 2 <= count) {
        power *= 2;
        ++selector;
    }
    putU32(file, 0x00010000);
    putU16(file, count);
    putU16(file, quint16(power * 16));
    putU16(file, selector);
    putU16(file, quint16(count * 16 - power * 16));
    quint32 offset = 12 + 16 * quint32(count);
    for (const auto& [tag, table] : tables) {
        file.append(tag);
        putU32(file, checksum(table));
        putU32(file, offset);
        putU32(file, quint32(table.size()));
        // Advances by the padded size while the directory keeps the real one. The loop below must
        // write the tables in the same order with the same padding, or these offsets point to the
        // wrong bytes.
        offset += quint32((table.size() + 3) / 4 * 4);
    }
    for (const auto& [tag, table] : tables) {
        file.append(table);
        file.append(QByteArray((4 - table.size() % 4) % 4, '\0'));
    }
    return file;
}

}  // namespace ledravine
