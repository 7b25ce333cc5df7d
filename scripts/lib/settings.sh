# Writing the settings file, which holds the database password and the pepper cores; sourced by
# scripts/run. Nobody but its owner may read it at any moment: the text goes into a new file
# that is private before anything is written to it, and that file then takes the settings
# file's place. A settings file already there, whatever its mode, is replaced rather than
# rewritten, so a reader who had opened it sees none of the new text.

write_settings_file() {   # $1 = path; the file's text comes on standard input
  local target=$1 tmp
  tmp=$(mktemp "$(dirname "$target")/.settings.XXXXXX") || return 1
  chmod 600 "$tmp" && cat >"$tmp" && mv -f "$tmp" "$target" && return 0
  rm -f "$tmp"
  return 1
}
