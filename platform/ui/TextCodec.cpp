/*
 * Turns bytes into shown text and back without losing any. Showing picks one encoding for the
 * whole text, and the bytes, the text made from them and the encoding for typing are stored beside
 * the widget or cell. Reading back compares the current text with the stored one: if equal, the
 * stored bytes are returned, else the text is encoded anew. Widgets keep this in dynamic
 * properties, cells in item roles, and combo items keep just their bytes as user data. The UTF-8
 * walk is written out here so that an invalid byte can be noticed and kept.
 */
#include "platform/ui/TextCodec.h"

#include <QComboBox>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QVariant>

namespace plat {

namespace {

constexpr const char* kBytesProperty = "plat_bytes";
constexpr const char* kShownProperty = "plat_shown";
// Window.cpp reads this property by its literal name, so the two must change together.
constexpr const char* kDeclaredProperty = "plat_declared";
constexpr const char* kTypingProperty = "plat_typing";

// Item data roles for cells and combo items: the bytes, the text shown from them, the encoding.
constexpr int kBytesRole = Qt::UserRole + 0x5100;
constexpr int kShownRole = Qt::UserRole + 0x5101;
constexpr int kTypingRole = Qt::UserRole + 0x5102;

// Length of the valid UTF-8 sequence at `at` and its code point; 0 when none starts there.
std::size_t Utf8Sequence(std::string_view bytes, std::size_t at, char32_t& code) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = b(at);
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    std::size_t length = 0;
    char32_t min = 0;
    // C0 and C1 could start only overlong forms, and leads from F5 up only values past U+10FFFF,
    // so neither gets a length.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the bytes counts as none, which also keeps the loop below
    // from reading past them.
    if (at + length > bytes.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((b(at + i) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (b(at + i) & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if (code < min || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return 0;
    return length;
}

// Values past U+FFFF take two UTF-16 units: U+1F600 less 0x10000 is 0xF600, whose upper bits give
// D83D and whose low ten bits give DE00.
void Append(QString& out, char32_t code) {
    if (code > 0xFFFF) {
        out += QChar(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
        out += QChar(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
    } else {
        out += QChar(static_cast<char16_t>(code));
    }
}

// The caller keeps surrogates out; they would be written here as three bytes that Utf8Sequence
// rejects. U+00E9 becomes C3 A9.
void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

QString DecodeUtf8(std::string_view bytes) {
    QString out;
    // Enough in every case: no sequence gives more UTF-16 units than it has bytes.
    out.reserve(static_cast<qsizetype>(bytes.size()));
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t code = 0;
        const std::size_t n = Utf8Sequence(bytes, i, code);
        if (n == 0) {
            Append(out, static_cast<unsigned char>(bytes[i]));
            ++i;
        } else {
            Append(out, code);
            i += n;
        }
    }
    return out;
}

// Walks the code points of a text; a lone surrogate comes as itself (never encodable).
template <class Visit> bool ForEachCodePoint(const QString& text, Visit visit) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        char32_t code = unit;
        qsizetype units = 1;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size()) {
            const char16_t low = text[i + 1].unicode();
            if (low >= 0xDC00 && low <= 0xDFFF) {
                code = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00);
                units = 2;
            }
        }
        if (!visit(code, text.mid(i, units)))
            return false;
        i += units - 1;
    }
    return true;
}

bool Holds(char32_t code, TextEncoding encoding) {
    if (code >= 0xD800 && code <= 0xDFFF)
        return false;
    return encoding == TextEncoding::Utf8 || code <= 0xFF;
}

// Encodes what can be held; a character that cannot (which the typing guard keeps out) goes as
// its UTF-8 bytes rather than as a replacement mark.
std::string EncodeAll(const QString& text, TextEncoding encoding) {
    // With Latin1, U+00E9 becomes the single byte E9, while the euro sign, past 0xFF, becomes E2
    // 82 AC.
    std::string out;
    ForEachCodePoint(text, [&](char32_t code, const QString&) {
        if (encoding == TextEncoding::Latin1 && code <= 0xFF)
            out += static_cast<char>(code);
        else if (code < 0xD800 || code > 0xDFFF)
            AppendUtf8(out, code);
        return true;
    });
    return out;
}

// The bytes a text was made from while it is as shown; else the text in its typing encoding.
std::string BytesOfText(const QVariant& shown, const QVariant& bytes, const QString& current,
                        TextEncoding typing) {
    // An invalid `shown` means that no bytes were ever held. The test is on the text, not on
    // whether it was edited, so typing a character and deleting it again gives back the held
    // bytes.
    if (shown.isValid() && shown.toString() == current) {
        const QByteArray held = bytes.toByteArray();
        return std::string(held.constData(), static_cast<std::size_t>(held.size()));
    }
    return EncodeAll(current, typing);
}

} // namespace

// Empty input is valid.
bool IsValidUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t code = 0;
        const std::size_t n = Utf8Sequence(bytes, i, code);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

// Only the first five characters count: "utf-8-sig" is UTF-8, while "utf8" is too short and
// "UTF-16" differs at the fifth, so both give Latin1. Case is folded for ASCII letters alone,
// whatever the locale.
TextEncoding DeclaredTextEncoding(std::string_view declared) {
    if (declared.empty())
        return TextEncoding::Utf8;
    static constexpr std::string_view utf8 = "UTF-8";
    if (declared.size() < utf8.size())
        return TextEncoding::Latin1;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        char c = declared[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != utf8[i])
            return TextEncoding::Latin1;
    }
    return TextEncoding::Utf8;
}

const char* EncodingName(TextEncoding encoding) {
    return encoding == TextEncoding::Latin1 ? "ISO-8859-1" : "UTF-8";
}

TextEncoding ShownEncoding(std::string_view bytes, TextEncoding declared) {
    // One invalid byte turns the whole text to Latin1, so that it can be encoded back by a single
    // rule. C3 A9 FF is shown as three characters here, but as two by ShowMixedBytes.
    if (declared == TextEncoding::Utf8 && !IsValidUtf8(bytes))
        return TextEncoding::Latin1;
    return declared;
}

QString ShowBytes(std::string_view bytes, TextEncoding declared) {
    if (ShownEncoding(bytes, declared) == TextEncoding::Latin1)
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // The bytes are known to be valid UTF-8 here, so the byte by byte fallback of DecodeUtf8 is
    // not used.
    return DecodeUtf8(bytes);
}

QString ShowMixedBytes(std::string_view bytes) {
    return DecodeUtf8(bytes);
}

bool TextToBytes(const QString& text, TextEncoding encoding, std::string& out) {
    // Checked in full before anything is written, which is what leaves `out` unchanged on refusal.
    if (!FirstUnencodable(text, encoding).isEmpty())
        return false;
    out = EncodeAll(text, encoding);
    return true;
}

QString FirstUnencodable(const QString& text, TextEncoding encoding) {
    QString first;
    ForEachCodePoint(text, [&](char32_t code, const QString& character) {
        if (Holds(code, encoding))
            return true;
        // Both units of a surrogate pair are kept together, so the message can name the whole
        // character.
        first = character;
        return false;
    });
    return first;
}

std::string RefusalText(const QString& character, TextEncoding encoding) {
    const std::string shown = character.toUtf8().toStdString();
    if (encoding == TextEncoding::Latin1)
        return "The character \"" + shown +
               "\" cannot be stored here: this text is kept in ISO-8859-1, which does not hold it.";
    // UTF-8 refuses nothing but a lone surrogate, hence the different wording.
    return "The character \"" + shown + "\" cannot be stored: it is not a valid character.";
}

// ---------------------------------------------------------------- held texts

QString HoldBytes(QObject& widget, std::string_view bytes, TextEncoding declared) {
    const TextEncoding shownAs = ShownEncoding(bytes, declared);
    const QString shown = ShowBytes(bytes, declared);
    // The two can differ: invalid bytes declared as UTF-8 are typed in Latin1, yet the declaration
    // stays, so the next bytes are judged by it afresh.
    widget.setProperty(kDeclaredProperty, static_cast<int>(declared));
    widget.setProperty(kTypingProperty, static_cast<int>(shownAs));
    widget.setProperty(kBytesProperty, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    widget.setProperty(kShownProperty, shown);
    return shown;
}

void SetDeclaredEncoding(QObject& widget, TextEncoding declared) {
    widget.setProperty(kDeclaredProperty, static_cast<int>(declared));
    widget.setProperty(kTypingProperty, static_cast<int>(declared));
    // An invalid value removes the property, so the current text no longer counts as held and
    // would be encoded in the new encoding. A caller that wants the old bytes must read them
    // first, as Window::SetItemEncoding does.
    widget.setProperty(kBytesProperty, QVariant());
    widget.setProperty(kShownProperty, QVariant());
}

TextEncoding TypingEncoding(const QObject& widget) {
    const QVariant typing = widget.property(kTypingProperty);
    if (typing.isValid())
        return static_cast<TextEncoding>(typing.toInt());
    return TextEncoding::Utf8;
}

// The caller passes the text because each kind of widget keeps it elsewhere (text, title, window
// title).
std::string HeldBytes(const QObject& widget, const QString& current) {
    return BytesOfText(widget.property(kShownProperty), widget.property(kBytesProperty), current,
                       TypingEncoding(widget));
}

void SetCellBytes(QTableWidgetItem& cell, std::string_view bytes, TextEncoding declared) {
    const QString shown = ShowBytes(bytes, declared);
    cell.setData(kBytesRole, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    cell.setData(kShownRole, shown);
    cell.setData(kTypingRole, static_cast<int>(ShownEncoding(bytes, declared)));
    // The text goes last, so whatever reacts to its change already finds the matching bytes and
    // encoding.
    cell.setText(shown);
}

TextEncoding CellTypingEncoding(const QTableWidgetItem& cell) {
    const QVariant typing = cell.data(kTypingRole);
    return typing.isValid() ? static_cast<TextEncoding>(typing.toInt()) : TextEncoding::Utf8;
}

std::string CellBytes(const QTableWidgetItem& cell) {
    return BytesOfText(cell.data(kShownRole), cell.data(kBytesRole), cell.text(), CellTypingEncoding(cell));
}

void ReshowCells(QTableWidget& table, TextEncoding declared) {
    for (int r = 0; r < table.rowCount(); ++r)
        for (int c = 0; c < table.columnCount(); ++c)
            if (QTableWidgetItem* cell = table.item(r, c)) {
                // Read before SetCellBytes overwrites the roles: an edited cell is encoded in the
                // encoding it was typed in, then shown by the new one. Bytes C3 A9 shown as two
                // characters in Latin1 become one in UTF-8.
                const std::string bytes = CellBytes(*cell);
                SetCellBytes(*cell, bytes, declared);
            }
}

void AddComboBytes(QComboBox& combo, std::string_view bytes, TextEncoding declared) {
    combo.addItem(ShowBytes(bytes, declared), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::string ComboBytes(const QComboBox& combo, int index) {
    // With no current item this is still negative, and the result is empty.
    if (index < 0)
        index = combo.currentIndex();
    if (index < 0 || index >= combo.count())
        return std::string();
    const QVariant bytes = combo.itemData(index);
    // The type is tested rather than the content, so an item holding empty bytes gives those; an
    // item added without bytes falls through to its text as UTF-8.
    if (bytes.typeId() == QMetaType::QByteArray) {
        const QByteArray b = bytes.toByteArray();
        return std::string(b.constData(), static_cast<std::size_t>(b.size()));
    }
    return EncodeAll(combo.itemText(index), TextEncoding::Utf8);
}

} // namespace plat
