#include "processor/StateFileReader.h"

#include <algorithm>
#include <string>

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #ifndef WIN32_LEAN_AND_MEAN
  #define WIN32_LEAN_AND_MEAN
 #endif
 #include <windows.h>
#else
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace
{
constexpr size_t readChunkBytes = 16 * 1024;

// Appends the rest of an open file to bytes. Reads at most one byte past the
// limit, so that a file that grew after its size was checked is still refused
// without being read whole. readSome (buffer, capacity) returns the number of
// bytes read, 0 at the end of the file, or -1 on an error.
template <typename ReadSome>
bool readUpToLimit (std::string& bytes, ReadSome&& readSome)
{
    char chunk[readChunkBytes];
    const auto limit = static_cast<size_t> (maxStateFileBytes);

    while (bytes.size() <= limit)
    {
        const auto wanted = std::min (readChunkBytes, limit + 1 - bytes.size());
        const auto got = readSome (chunk, wanted);

        if (got < 0)
            return false;

        if (got == 0)
            return true;

        bytes.append (chunk, static_cast<size_t> (got));
    }

    return false;
}

#if JUCE_WINDOWS

class ScopedHandle
{
public:
    explicit ScopedHandle (HANDLE h) : handle (h) {}
    ~ScopedHandle()
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle (handle);
    }

    ScopedHandle (const ScopedHandle&) = delete;
    ScopedHandle& operator= (const ScopedHandle&) = delete;

    HANDLE get() const { return handle; }

private:
    HANDLE handle;
};

bool readRegularFile (const juce::File& file, std::string& bytes)
{
    // Opening a folder fails without FILE_FLAG_BACKUP_SEMANTICS; opening a pipe
    // or a device (CON, COM1) does not block, and the handle's type tells them
    // apart from a file on disk.
    ScopedHandle handle (CreateFileW (file.getFullPathName().toWideCharPointer(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));

    if (handle.get() == INVALID_HANDLE_VALUE || GetFileType (handle.get()) != FILE_TYPE_DISK)
        return false;

    BY_HANDLE_FILE_INFORMATION info {};
    LARGE_INTEGER size {};

    if (! GetFileInformationByHandle (handle.get(), &info)
        || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
        || ! GetFileSizeEx (handle.get(), &size)
        || size.QuadPart > maxStateFileBytes)
        return false;

    bytes.reserve (static_cast<size_t> (size.QuadPart));

    return readUpToLimit (bytes, [&] (char* buffer, size_t capacity) -> long long {
        DWORD got = 0;

        if (! ReadFile (handle.get(), buffer, static_cast<DWORD> (capacity), &got, nullptr))
            return -1;

        return static_cast<long long> (got);
    });
}

#else

class ScopedDescriptor
{
public:
    explicit ScopedDescriptor (int fd) : descriptor (fd) {}
    ~ScopedDescriptor()
    {
        if (descriptor >= 0)
            ::close (descriptor);
    }

    ScopedDescriptor (const ScopedDescriptor&) = delete;
    ScopedDescriptor& operator= (const ScopedDescriptor&) = delete;

    int get() const { return descriptor; }

private:
    int descriptor;
};

bool isSmallRegularFile (const struct stat& info)
{
    return S_ISREG (info.st_mode) && info.st_size <= maxStateFileBytes;
}

bool readRegularFile (const juce::File& file, std::string& bytes)
{
    const auto* path = file.getFullPathName().toRawUTF8();

    // The type is checked before opening, so that nothing else is ever opened
    // (opening some devices has effects of its own), and again on the open
    // descriptor, in case the path was replaced in between. Opening
    // non-blocking means that even a FIFO put there at that moment is opened
    // at once instead of waiting for a writer; it is then refused.
    struct stat before {};

    if (::stat (path, &before) != 0 || ! isSmallRegularFile (before))
        return false;

    ScopedDescriptor fd (::open (path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};

    if (fd.get() < 0 || ::fstat (fd.get(), &opened) != 0 || ! isSmallRegularFile (opened))
        return false;

    bytes.reserve (static_cast<size_t> (opened.st_size));

    return readUpToLimit (bytes, [&] (char* buffer, size_t capacity) -> long long {
        for (;;)
        {
            const auto got = ::read (fd.get(), buffer, capacity);

            if (got >= 0 || errno != EINTR)
                return static_cast<long long> (got);
        }
    });
}

#endif
} // namespace

std::optional<juce::String> readStateFile (const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return std::nullopt;

    std::string bytes;

    if (! readRegularFile (file, bytes))
        return std::nullopt;

    // The same decoding as File::loadFileAsString.
    return juce::String::createStringFromData (bytes.data(), static_cast<int> (bytes.size()));
}
