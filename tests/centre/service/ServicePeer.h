// A peer of the data service for its tests: a plain socket that sends a request from a
// loopback address of its choice and reads the reply to its end, and the reader of a reply file.
#pragma once

#include "shared/xml/XmlDocument.h"

#include <arpa/inet.h>
#include <map>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

namespace centretest {

using Attributes = std::map<std::string, std::string>;

// A plain peer: connects (from `from`, a loopback address), sends, and reads until the service
// closes. Everything it got, or what it got before `ms` passed.
inline std::string Exchange(uint16_t port, const std::string& bytes, const char* from = "127.0.0.1",
                            int ms = 20000, bool closeWriting = false) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from, &local.sin_addr);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
    timeval timeout{ms / 1000, (ms % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string got;
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
        connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += static_cast<std::size_t>(n);
        }
        if (closeWriting)
            shutdown(fd, SHUT_WR);
        char buffer[65536];
        for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;)
            got.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return got;
}

// The elements of a reply file, each as its attributes.
inline std::vector<Attributes> Elements(const std::string& path) {
    std::vector<Attributes> elements;
    CXmlDocument doc;
    if (!doc.LoadFile(path) || !doc.FindElement("GSM_DATA") || !doc.EnterElement())
        return elements;
    while (doc.FindElement("GSM_DATA")) {
        Attributes attributes;
        for (int n = 0; !doc.GetAttributeName(n).empty(); ++n)
            attributes[doc.GetAttributeName(n)] = doc.GetAttribute(doc.GetAttributeName(n));
        elements.push_back(attributes);
    }
    return elements;
}

} // namespace centretest
