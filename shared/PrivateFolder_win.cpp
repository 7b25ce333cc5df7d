#include "PrivateFolder.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <vector>

namespace {

using Sid = std::vector<char>;

// The running user, and the owner the user's token gives to what it creates.
std::vector<Sid> runningUserSids()
{
    std::vector<Sid> sids;
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return sids;
    for (const TOKEN_INFORMATION_CLASS kind : {TokenUser, TokenOwner}) {
        DWORD size = 0;
        GetTokenInformation(token, kind, nullptr, 0, &size);
        std::vector<char> buffer(size);
        if (size == 0 || !GetTokenInformation(token, kind, buffer.data(), size, &size))
            continue;
        const PSID sid = kind == TokenUser
            ? reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid
            : reinterpret_cast<TOKEN_OWNER*>(buffer.data())->Owner;
        const auto bytes = static_cast<const char*>(sid);
        sids.emplace_back(bytes, bytes + GetLengthSid(sid));
    }
    CloseHandle(token);
    return sids;
}

bool isOneOf(PSID sid, std::vector<Sid>& sids)
{
    for (Sid& other : sids)
        if (EqualSid(sid, other.data()))
            return true;
    return false;
}

// The system's own accounts, which look after every folder of the machine anyway: the system,
// the administrators and the installer service.
bool isSystemAccount(PSID sid)
{
    if (IsWellKnownSid(sid, WinLocalSystemSid) || IsWellKnownSid(sid, WinBuiltinAdministratorsSid))
        return true;
    PSID installer = nullptr;
    if (!ConvertStringSidToSidW(
            L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464", &installer))
        return false;
    const bool same = EqualSid(sid, installer);
    LocalFree(installer);
    return same;
}

// Rights that let their holder put, replace or remove an entry of a folder, or take more rights.
constexpr ACCESS_MASK ChangingRights = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD
    | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

} // namespace

bool OwnedByRunningUser(std::intptr_t handle)
{
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(reinterpret_cast<HANDLE>(handle), SE_FILE_OBJECT,
                        OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &descriptor) != ERROR_SUCCESS)
        return false;
    auto user = runningUserSids();
    const bool own = isOneOf(owner, user);
    LocalFree(descriptor);
    return own;
}

bool OthersMayChangeFolder(std::intptr_t handle)
{
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(reinterpret_cast<HANDLE>(handle), SE_FILE_OBJECT,
                        OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                        &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
        return true;
    auto user = runningUserSids();
    // The owner may always change the access list; no list at all lets everyone in.
    bool others = !(isOneOf(owner, user) || isSystemAccount(owner)) || !dacl;
    // Entries that only pass on to what is created inside count too: the files already there
    // got their rights from them. The creator's own entry stands for whoever creates, and only
    // those named here can create.
    for (DWORD i = 0; !others && i < dacl->AceCount; ++i) {
        void* entry = nullptr;
        if (!GetAce(dacl, i, &entry))
            continue;
        if (static_cast<ACE_HEADER*>(entry)->AceType != ACCESS_ALLOWED_ACE_TYPE)
            continue;
        const auto allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        const PSID sid = &allowed->SidStart;
        others = (allowed->Mask & ChangingRights) && !isOneOf(sid, user) && !isSystemAccount(sid)
            && !IsWellKnownSid(sid, WinCreatorOwnerSid)
            && !IsWellKnownSid(sid, WinCreatorOwnerRightsSid);
    }
    LocalFree(descriptor);
    return others;
}
