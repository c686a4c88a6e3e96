// Helpers for reading logger replies and stamping log entries.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>

// The most one reply read from the serial link may hold: far above any answer a logger or its
// module gives (a record frame is a few hundred bytes), small enough that a device that never
// stops sending cannot fill the tool's memory.
inline constexpr std::size_t MaxSerialReplyBytes = 64 * 1024;
// Appends a read round's bytes to the reply; false, and `reply` emptied, when together they
// would pass MaxSerialReplyBytes: such a reply is no answer and is dropped whole.
bool AppendReplyPiece(std::string& reply, const std::string& piece);
// What the command log shows for such a reply.
inline constexpr const char* ReplyTooLongText = "(a reply longer than 65536 bytes, dropped)";

// The text between the end of the first `key` at or after `start` and the next ";". Empty when
// the key is missing, `start` lies outside the text or no ";" follows. `keyPos` gets the key's
// position or -1.
std::string GetReplyField(const std::string& text, const std::string& key, int start = 0,
                          int* keyPos = nullptr);

// Station ids in reply heads carry the three-digit code after them ("123456,001"); the logs show
// the six-digit id alone. Replaces the first field after each of `heads` when it is at least ten
// characters long.
std::string ShortenStationFields(std::string reply);

// The six characters after `key`, `skip` characters further on (a station id or a password in a
// sent command); empty when fewer follow or they would break the command framing.
std::string SixCharactersAfter(const std::string& text, const std::string& key, std::size_t skip = 0);

// A logger frame ("#ST..." up to its closing "#") that has begun but not ended yet; the bytes so
// far may also be the frame's first one or two characters.
bool AwaitsRestOfFrame(const std::string& reply);
// A batch row's reply ends with the logger's "!" or a frame's "#": one cut short by a pause is
// not yet its answer. A refusal ("... fail") is whole as it stands.
bool AwaitsRestOfRowReply(const std::string& reply);
