// A temporary indexed file for the tests: fixed-length text records, created
// under a name of its own, with a message queue and one open handle.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/dbc/messages/msgqueue.h"
#include "lib/files/tempindex/tempindex.h"
#include "tests/support/queue_records.h"

namespace ks::test {

inline std::string UniqueTempName() {
    static std::atomic<int> counter{0};
    return "tempindex-test-" + std::to_string(++counter);
}

class TempFile {
  public:
    // `attributes` without "MaxRecLen"; records are `reclen` bytes.
    TempFile(std::uint32_t reclen, const std::string& keys, std::string extra = "")
        : name_(UniqueTempName()),
          reclen_(reclen),
          attributes_("MaxRecLen=" + std::to_string(reclen) + ";Keys={" + keys + "}" + extra),
          queue_(DBCCreateMsgQueueS(nullptr)) {
        EXPECT_EQ(TEMPCreateFileS(queue_, name_.c_str(), attributes_.c_str()), DBC_SUCCESS);
        handle_ = Open();
    }
    ~TempFile() {
        for (DBCHANDLE h : opened_) {
            TEMPCloseFileS(queue_, h);
        }
        TEMPDeleteFileS(queue_, name_.c_str());
        DBCDestroyMsgQueueS(queue_);
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    DBCHANDLE Open() {
        DBCHANDLE h = TEMPOpenFileS(queue_, name_.c_str(), "", attributes_.c_str());
        EXPECT_NE(h, nullptr);
        if (h != nullptr) {
            opened_.push_back(h);
        }
        return h;
    }
    void Close(DBCHANDLE h) {
        std::erase(opened_, h);
        EXPECT_EQ(TEMPCloseFileS(queue_, h), DBC_SUCCESS);
    }

    // The record of `text`, padded with blanks.
    std::string Record(std::string text) const {
        text.resize(reclen_, ' ');
        return text;
    }
    DBCRETURN Write(const std::string& text, DBCHANDLE h = nullptr) {
        std::string record = Record(text);
        return TEMPWriteS(queue_, h != nullptr ? h : handle_, 0, reclen_, record.data());
    }
    // The end of a read leaves code 100 in the queue: callers take it back.
    // Every record from read first with `key` on, by read next (or read
    // previous), up to the code 100.
    std::vector<std::string> ReadAll(int key, DBCHANDLE h = nullptr) {
        h = h != nullptr ? h : handle_;
        std::string record(reclen_, '\0');
        std::vector<std::string> records;
        for (DBCRETURN rc = TEMPReadFirstS(queue_, h, key, 0, nullptr, record.data());
             rc == DBC_SUCCESS; rc = TEMPReadNextS(queue_, h, 0, nullptr, record.data())) {
            records.push_back(Trimmed(record));
        }
        DBCResetMsgCodeS(queue_, DBC_NO_DATA);
        return records;
    }
    // Starts `key` by `probe` over `length` bytes and reads the next record:
    // that record trimmed, or "" when the start finds none.
    std::string StartAndRead(int key, std::string probe, std::uint32_t length, int relation) {
        const DBCRETURN code = TEMPStartS(queue_, handle_, static_cast<std::uint32_t>(key), length,
                                          relation, probe.data());
        DBCResetMsgCodeS(queue_, DBC_NO_DATA);
        if (code != DBC_SUCCESS) {
            return "";
        }
        std::string read(reclen_, '\0');
        EXPECT_EQ(TEMPReadNextS(queue_, handle_, 0, nullptr, read.data()), DBC_SUCCESS);
        return Trimmed(read);
    }
    // Read next until 100, from wherever the handle stands.
    std::vector<std::string> ReadRest(DBCHANDLE h = nullptr, bool forward = true) {
        h = h != nullptr ? h : handle_;
        std::string record(reclen_, '\0');
        std::vector<std::string> records;
        while ((forward ? TEMPReadNextS : TEMPReadPreviousS)(queue_, h, 0, nullptr,
                                                             record.data()) == DBC_SUCCESS) {
            records.push_back(Trimmed(record));
        }
        DBCResetMsgCodeS(queue_, DBC_NO_DATA);
        return records;
    }
    static std::string Trimmed(std::string text) {
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
    // The texts of the queue's records, oldest first; the queue is emptied.
    std::vector<std::string> Messages() {
        std::vector<std::string> texts;
        for (const QueueRecord& r : DrainQueue(queue_)) {
            texts.push_back(r.state + " " + r.text);
        }
        DBCFreeMsgsS(queue_);
        return texts;
    }

    const std::string& name() const { return name_; }
    const std::string& attributes() const { return attributes_; }
    DBCHANDLE queue() const { return queue_; }
    DBCHANDLE handle() const { return handle_; }
    std::uint32_t reclen() const { return reclen_; }

  private:
    std::string name_;
    std::uint32_t reclen_;
    std::string attributes_;
    DBCHANDLE queue_;
    DBCHANDLE handle_ = nullptr;
    std::vector<DBCHANDLE> opened_;
};

}  // namespace ks::test
