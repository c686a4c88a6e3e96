/*
 * Turns the element index of a CXmlDocument into text and handles the scratch files of the XML
 * tests. IndexMismatch dumps an edited document and a fresh parse of the same text through
 * DumpTree, so an offset, length or link left stale by an edit shows as a difference.
 */
#include "support_xml.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

std::string DumpTree(const CXmlDocument& doc, bool offsets) {
    std::string out;
    const XmlElementEntry* root = doc.GetEntry(0);
    if (!root)
        return out;
    // Iterative walk: nesting may be deep.
    std::vector<int> pending; // next sibling to visit at each open level
    // Entry 0 stands for the document itself, so 0 as a child or sibling link means that there is
    // none.
    int e = root->firstChild;
    bool firstAtLevel = true;
    for (;;) {
        if (!e) {
            if (pending.empty())
                break;
            // A level has ended: close its bracket and go on with the sibling saved for its
            // parent. That may be 0 too, which closes the next level up.
            out += ")";
            e = pending.back();
            pending.pop_back();
            firstAtLevel = false;
            continue;
        }
        const XmlElementEntry* x = doc.GetEntry(e);
        if (!firstAtLevel)
            out += ",";
        out += doc.GetTagName(e);
        if (x->flags & CXmlDocument::NoEndTagFlag)
            out += "~";
        if (offsets)
            out += "@" + std::to_string(x->start) + "+" + std::to_string(x->length) + "/" +
                   std::to_string(x->StartTagLength()) + "/" + std::to_string(x->EndTagLength());
        if (x->firstChild) {
            out += "(";
            // Saved even when 0, because each open bracket needs one entry to close it.
            pending.push_back(x->nextSibling);
            e = x->firstChild;
            firstAtLevel = true;
        } else {
            e = x->nextSibling;
            firstAtLevel = false;
        }
    }
    return out;
}

std::string IndexMismatch(const CXmlDocument& doc) {
    CXmlDocument fresh;
    fresh.SetText(doc.GetText());
    const std::string edited = DumpTree(doc, true);
    const std::string parsed = DumpTree(fresh, true);
    if (edited == parsed)
        return std::string();
    return "edited: " + edited + "\nparsed: " + parsed;
}

std::string TempPath(const std::string& name) {
    const char* base = std::getenv("TMPDIR");
    const std::string dir =
        std::string(base ? base : "/tmp") + "/corvane-xml-test-" + std::to_string(getpid());
    // The folder is made on the first call only; the process id in its name keeps parallel runs
    // apart.
    static bool made = false;
    if (!made) {
        mkdir(dir.c_str(), 0700);
        made = true;
    }
    return dir + "/" + name;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
