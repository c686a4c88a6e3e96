// Room for many datagrams at once, for UdpSocket::ReceiveBatch: one system call takes what a
// burst left in the socket's buffer, and AnswerEach sends one reply to each sender in one more.
#pragma once

#include <cstddef>
#include <netinet/in.h>
#include <string_view>
#include <sys/socket.h>
#include <vector>

namespace plat {

class DatagramBatch {
public:
    explicit DatagramBatch(std::size_t slots = 64, std::size_t slotSize = 8192);
    std::size_t SlotSize() const { return m_slotSize; }
    DatagramBatch(const DatagramBatch&) = delete;
    DatagramBatch& operator=(const DatagramBatch&) = delete;

    std::size_t Slots() const { return m_headers.size(); }
    // Datagrams that the last ReceiveBatch took.
    std::size_t Count() const { return m_count; }
    // A datagram, cut to the slot size.
    std::string_view Data(std::size_t i) const;
    const sockaddr_in& From(std::size_t i) const { return m_from[i]; }
    // Appends the sender of every datagram that held at least one byte: those to answer.
    void AppendSenders(std::vector<sockaddr_in>& to) const;

private:
    friend class UdpSocket;
    void Prepare();

    std::size_t m_slotSize;
    std::vector<char> m_buffer;
    std::vector<sockaddr_in> m_from;
    std::vector<iovec> m_vectors;
    std::vector<mmsghdr> m_headers;
    // AnswerEach's, kept so that answering allocates nothing.
    std::vector<sockaddr_in> m_senders;
    std::vector<mmsghdr> m_answers;
    std::size_t m_count = 0;
};

} // namespace plat
