// How the user interface shows a byte string and how a text typed or left alone becomes bytes
// again. Texts of files and frames are kept as bytes; a widget shows them by the encoding their
// file declares (ISO-8859-1) or by custom (UTF-8 where the bytes are valid UTF-8, ISO-8859-1
// where they are not, so every byte has a character). What was shown and not changed gives back
// the very bytes it was made from; a character the encoding cannot hold is refused, never
// replaced by "?" or U+FFFD.
#pragma once

#include <QString>

#include <string>
#include <string_view>

class QComboBox;
class QObject;
class QTableWidget;
class QTableWidgetItem;

namespace plat {

enum class TextEncoding {
    Utf8,   // UTF-8 where the bytes are valid UTF-8 (the custom where nothing is declared)
    Latin1, // ISO-8859-1: one byte, one character
};

bool IsValidUtf8(std::string_view bytes);

// The encoding a file's declaration names: UTF-8 when the name begins with "UTF-8" (without
// regard to case) or is empty (nothing declared); one byte a character for any other name.
TextEncoding DeclaredTextEncoding(std::string_view declared);
// The name a file whose texts are in `encoding` declares.
const char* EncodingName(TextEncoding encoding);

// The encoding a text is actually shown in: a declared UTF-8 text whose bytes are not valid
// UTF-8 is shown byte by byte as ISO-8859-1, so that nothing is replaced.
TextEncoding ShownEncoding(std::string_view bytes, TextEncoding declared);
QString ShowBytes(std::string_view bytes, TextEncoding declared);
// Display only (logs): each valid UTF-8 sequence as its character, every other byte as its
// ISO-8859-1 character, so a text of mixed origin reads as well as it can.
QString ShowMixedBytes(std::string_view bytes);

// The bytes of a text in `encoding`; false when a character cannot be held (`out` unchanged).
bool TextToBytes(const QString& text, TextEncoding encoding, std::string& out);
// The first character of `text` that `encoding` cannot hold; empty when there is none.
QString FirstUnencodable(const QString& text, TextEncoding encoding);
// The message that refuses such a character.
std::string RefusalText(const QString& character, TextEncoding encoding);

// ---- texts held by widgets, items and cells
// Each remembers the bytes it was given and the encoding typing uses there, so that a text left
// as shown gives back its bytes exactly and a changed one is encoded as shown.

// A widget (edit, label, button): returns the text to show.
QString HoldBytes(QObject& widget, std::string_view bytes, TextEncoding declared);
// The encoding a widget's text is typed in: the shown one of its last bytes, else the declared.
TextEncoding TypingEncoding(const QObject& widget);
void SetDeclaredEncoding(QObject& widget, TextEncoding declared);
// The bytes of the widget's current text: its held bytes while the text is as shown, else the
// text in its typing encoding (TypingGuard keeps out what that cannot hold).
std::string HeldBytes(const QObject& widget, const QString& current);

void SetCellBytes(QTableWidgetItem& cell, std::string_view bytes, TextEncoding declared);
std::string CellBytes(const QTableWidgetItem& cell);
TextEncoding CellTypingEncoding(const QTableWidgetItem& cell);
// Every cell of `table` shown anew by `declared`; each keeps its bytes.
void ReshowCells(QTableWidget& table, TextEncoding declared);

void AddComboBytes(QComboBox& combo, std::string_view bytes, TextEncoding declared);
// The bytes of the item at `index` (the current one when -1); empty when there is none.
std::string ComboBytes(const QComboBox& combo, int index = -1);

} // namespace plat
