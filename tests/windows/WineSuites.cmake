# The suites the Windows build runs under Wine. The others are built for Windows only when named
# (`cmake --build build-windows --target NAME`):
#   tst_data, tst_journalentry, tst_reliability, tst_updater, tst_cluster
#       cut connections through the proxy on the server's Unix socket, or use POSIX calls
#       (resource limits, file modes, signals, links): built for Linux only
#   tst_main            its unreachable-server case names a socket path, which Windows has not
#   tst_gui_layout      checks the Linux build's layout folder, which the tests can move
#   tst_gui_widgets, tst_trialbalance_export, tst_trialbalance_wide, tst_dialogkeys,
#   tst_program_account, tst_nothingcutoff
#       fail under Wine as yet: widths and sizes measured against Linux's style, the Linux
#       temporary folder and LibreOffice for the export, the database tool run as a Linux program
set(ORVANE_WINE_SUITES
  tst_standard tst_sqlstatements tst_fieldvalues tst_query tst_folder
  tst_gui_messages tst_gui_editchecks tst_gui_lists
  tst_registers tst_access tst_accountsbyname tst_accounts
  tst_trialbalance tst_journallines tst_journallist)
