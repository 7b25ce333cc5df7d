#include "KeepSecretsOutOfDumps.h"

#include <windows.h>
#include <aclapi.h>

#include <vector>

namespace {

// Flags of WerSetFlags, as Windows defines them (MinGW's werapi.h leaves them out).
constexpr DWORD ReportWithoutHeap = 0x1;  // WER_FAULT_REPORTING_FLAG_NOHEAP
constexpr DWORD ReportWithoutUi = 0x20;   // WER_FAULT_REPORTING_NO_UI

// A crash report of this process carries no heap, where the settings' values live, and asks
// the user nothing. Looked up at run time: not every system that runs Windows programs has it
// (Wine's wer.dll lacks it), and a missing import would keep the program from starting at all.
void ReportCrashesWithoutHeap()
{
    const HMODULE wer = LoadLibraryExW(L"wer.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!wer)
        return;
    using SetFlags = HRESULT(WINAPI*)(DWORD);
    if (const auto setFlags =
            reinterpret_cast<SetFlags>(reinterpret_cast<void*>(GetProcAddress(wer, "WerSetFlags"))))
        setFlags(ReportWithoutHeap | ReportWithoutUi);
}

// By default every program of the same user may open this process to read its memory. The
// process's own access list is narrowed to what a task list needs: see that it runs, wait for
// it, end it.
void DenyOtherProgramsTheMemory()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<char> user(size);
    const bool known = size != 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size);
    CloseHandle(token);
    if (!known)
        return;
    const PSID sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;

    std::vector<char> list(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(sid));
    const auto acl = reinterpret_cast<PACL>(list.data());
    if (!InitializeAcl(acl, DWORD(list.size()), ACL_REVISION)
        || !AddAccessAllowedAce(acl, ACL_REVISION,
                                PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE | PROCESS_TERMINATE,
                                sid))
        return;
    SetSecurityInfo(GetCurrentProcess(), SE_KERNEL_OBJECT,
                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                    nullptr, acl, nullptr);
}

} // namespace

void KeepSecretsOutOfDumps()
{
    // No "stopped working" box that would offer to send the crash away. Critical-error boxes
    // stay on: the mode passes to the programs this one starts, and the loader's box is how a
    // user learns that a DLL of Orvane is missing.
    SetErrorMode(GetErrorMode() | SEM_NOGPFAULTERRORBOX);
    ReportCrashesWithoutHeap();
    DenyOtherProgramsTheMemory();
}
