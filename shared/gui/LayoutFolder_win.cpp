#include "Layout.h"

#include "shared/AppTitle.h"
#include "shared/PrivateFolder.h"

#include <QDir>
#include <QStandardPaths>

#include <windows.h>
#include <sddl.h>

#include <vector>

namespace {

// Held for the program's life and shared for reading and writing but not for deletion: while
// the program runs nobody can rename the folder away or put a link or junction in its place.
// Opened as itself, never followed: a link or junction at the path is recognised and refused.
HANDLE holdFolder(const std::wstring& path)
{
    const HANDLE handle = CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE | READ_CONTROL,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                      nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    BY_HANDLE_FILE_INFORMATION information {};
    if (!GetFileInformationByHandle(handle, &information)
        || !(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        || (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        CloseHandle(handle);
        return nullptr;
    }
    return handle;
}

std::wstring runningUserSid()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<char> buffer(size);
    std::wstring text;
    wchar_t* sid = nullptr;
    if (size != 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)
        && ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid)) {
        text = sid;
        LocalFree(sid);
    }
    CloseHandle(token);
    return text;
}

// A folder only the running user, the system and the administrators may change, whatever the
// folder above lets others do with what is created in it.
bool createPrivateFolder(const std::wstring& path)
{
    const std::wstring user = runningUserSid();
    if (user.empty())
        return false;
    const std::wstring rules = L"D:P(A;OICI;FA;;;" + user + L")(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(rules.c_str(), SDDL_REVISION_1,
                                                              &descriptor, nullptr))
        return false;
    SECURITY_ATTRIBUTES attributes {sizeof attributes, descriptor, FALSE};
    const bool made = CreateDirectoryW(path.c_str(), &attributes);
    LocalFree(descriptor);
    return made;
}

std::wstring userName()
{
    wchar_t name[257];
    DWORD size = 257;
    return GetUserNameW(name, &size) ? std::wstring(name) : std::wstring();
}

// "<drive>:\Orvane Accounting\<user>\" when that is safe: neither folder is a link or junction,
// and the user's own folder belongs to the user and nobody else may change it. The shared folder
// is made by whichever user starts first and may be open to every user of the machine; each
// user's files are therefore kept in a folder of that user's own. Otherwise (another user took
// the name, or made the place a link) the user's own local application data folder, which no
// other user reaches.
QString chooseLayoutFolder()
{
    const std::wstring shared = (LocalDrive() + QStringLiteral(":\\") + AppTitle).toStdWString();
    const std::wstring user = userName();
    CreateDirectoryW(shared.c_str(), nullptr);
    if (!user.empty() && holdFolder(shared)) {
        const std::wstring own = shared + L'\\' + user;
        createPrivateFolder(own);
        if (const HANDLE held = holdFolder(own)) {
            const auto handle = reinterpret_cast<std::intptr_t>(held);
            if (OwnedByRunningUser(handle) && !OthersMayChangeFolder(handle))
                return QString::fromStdWString(own) + u'\\';
        }
    }
    return QDir::toNativeSeparators(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/' + AppTitle + u'/');
}

} // namespace

QString LocalDrive()
{
    wchar_t folder[MAX_PATH];
    if (GetWindowsDirectoryW(folder, MAX_PATH) > 0)
        return QString(QChar(folder[0]));
    return QStringLiteral("C");
}

QString LayoutFolder()
{
    // Chosen once: the folders are held from then on.
    static const QString folder = chooseLayoutFolder();
    return folder;
}
