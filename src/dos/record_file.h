// Files of fixed-size records. Every failure throws RuntimeError.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace vexilo {

class FileLock;

class RecordFile {
public:
    RecordFile() = default;
    ~RecordFile();  // closes without reporting
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // Creates the file named by the DOS path as a new empty file, open for
    // reading and writing, in place of the regular file of that name if there
    // is one: that file is never written nor emptied, so its other hard links
    // keep their content. A symbolic link, a directory, a FIFO or a device
    // there is reported and left untouched. With a lock that is held, the new
    // file is locked before it takes the name, and the lock leaves the file
    // it held.
    void create(std::string_view dosName, uint32_t recordSize, FileLock* lock = nullptr);
    // Opens an existing file; false when it cannot be opened (nothing thrown).
    bool tryOpen(std::string_view dosName, uint32_t recordSize, bool writable);
    bool tryOpenHost(const std::string& hostName, uint32_t recordSize, bool writable);  // a host path as it is
    // Reads and writes the file open at fd (not taken: a duplicate of it)
    // as if it had been opened under hostName; false when fd is no regular
    // file.
    bool adopt(int fd, const std::string& hostName, uint32_t recordSize);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    // fstat of the open file; false when none is open or it fails.
    bool status(struct stat& st) const;

    void seek(int32_t record);
    int32_t size();  // whole records, as opened plus what was written since
    // Bytes, the same way: with a partial record at the end, and beyond the
    // records that size() can count.
    int64_t sizeInBytes() const { return sizeBytes_; }
    void read(void* record);
    // Reads whole records from the position on: as many as maxRecords and
    // the file's size allow, at least one (else the short-read error).
    // Returns how many; the position advances past them.
    int32_t readRecords(void* records, int32_t maxRecords);
    void closeQuietly() noexcept;  // for unwinding: no report
    void write(const void* record);
    // Writes count records from the position on in one go; the position
    // advances past them.
    void writeRecords(const void* records, int32_t count);

    // Deletes the file by its name once it is closed, but only while that
    // name still names the file this object created or opened: a file put
    // in its place by someone else is left alone, and a name already gone is
    // no error.
    void erase();
    // Whether the name still names the file this object created or opened.
    bool nameStillOurs() const;

    const std::string& hostName() const { return hostName_; }
    // System calls that moved records, counted for the benchmarks.
    uint64_t transfers() const { return transfers_; }

private:
    [[noreturn]] void fail(const char* operation, int code) const;
    [[noreturn]] void fail(const char* operation, int code, const std::string& why) const;
    // The descriptor of an opened file becomes this object's, with the
    // file's identity and size; takeRegular refuses (and closes) anything
    // but a regular file.
    bool takeRegular(int fd);
    void takeOpened(int fd, const struct stat& st);

    int fd_ = -1;
    uint32_t recordSize_ = 0;
    // Kept here so a record costs one pread/pwrite: the position, and the
    // size as last asked or as our own writes made it.
    int64_t position_ = 0;
    int64_t sizeBytes_ = 0;
    std::string hostName_;
    // The identity of the file behind the descriptor, kept after closing.
    dev_t device_ = 0;
    ino_t inode_ = 0;
    bool identified_ = false;
    uint64_t transfers_ = 0;
};

}  // namespace vexilo
