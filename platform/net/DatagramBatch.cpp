/*
 * Divides one flat buffer into equal slots and ties each to a message header, from which the
 * received lengths and senders are read back.
 */
#include "platform/net/DatagramBatch.h"

namespace plat {

DatagramBatch::DatagramBatch(std::size_t slots, std::size_t slotSize)
    : m_slotSize(slotSize), m_buffer(slots * slotSize), m_from(slots), m_vectors(slots), m_headers(slots) {
    m_senders.reserve(slots);
    m_answers.reserve(slots);
    Prepare();
}

void DatagramBatch::Prepare() {
    for (std::size_t i = 0; i < m_headers.size(); ++i) {
        m_vectors[i] = {m_buffer.data() + i * m_slotSize, m_slotSize};
        m_headers[i] = {};
        m_headers[i].msg_hdr.msg_iov = &m_vectors[i];
        m_headers[i].msg_hdr.msg_iovlen = 1;
        m_headers[i].msg_hdr.msg_name = &m_from[i];
        // A receive takes the room for the address from this field and overwrites it with the size
        // used.
        m_headers[i].msg_hdr.msg_namelen = sizeof(sockaddr_in);
    }
}

void DatagramBatch::AppendSenders(std::vector<sockaddr_in>& to) const {
    for (std::size_t i = 0; i < m_count; ++i)
        if (m_headers[i].msg_len > 0)
            to.push_back(m_from[i]);
}

// The view points into the batch's buffer, so a later receive can change its bytes.
std::string_view DatagramBatch::Data(std::size_t i) const {
    return {m_buffer.data() + i * m_slotSize, m_headers[i].msg_len};
}

} // namespace plat
