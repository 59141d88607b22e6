# Debian's own source packages for the libraries the build compiles itself.
# Sourced by the build scripts:
#
#   . scripts/debian-sources.sh
#   fetch_debian_sources WORK_DIR PACKAGE...   # downloads into WORK_DIR/sources
#   unpack_debian_source WORK_DIR PACKAGE      # unpacks (with Debian's patches), prints the folder
#
# The sources come through a private apt configuration under WORK_DIR, so the
# machine's own apt sources stay as they are. Only the release this machine
# runs and its updates are asked: the security archive's sources are not served
# by every mirror, and the release carries the security fixes of its point
# releases.

fetch_debian_sources() {
    local work="$1"
    shift
    local apt_dir="$work/apt"
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d" \
             "$apt_dir/preferences.d"
    local codename keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    codename="$(. /etc/os-release && echo "$VERSION_CODENAME")"
    cat > "$apt_dir/sources.list" <<SOURCES
deb-src [signed-by=$keyring] http://deb.debian.org/debian $codename main
deb-src [signed-by=$keyring] http://deb.debian.org/debian $codename-updates main
SOURCES

    local apt_options=(
        -o "Dir::Etc::sourcelist=$apt_dir/sources.list"
        -o "Dir::Etc::sourceparts=$apt_dir/sources.list.d"
        -o "Dir::Etc::preferencesparts=$apt_dir/preferences.d"
        -o "Dir::State::lists=$apt_dir/lists"
        -o "Dir::Cache=$apt_dir/cache"
        -o "APT::Sandbox::User=root"
    )

    echo "-- fetching the Debian sources of $*"
    apt-get "${apt_options[@]}" update -q
    mkdir -p "$work/sources"
    (cd "$work/sources" && apt-get "${apt_options[@]}" source -q --download-only "$@")
}

unpack_debian_source() {
    local sources="$1/sources" dsc folder
    dsc="$(ls "$sources"/"$2"_*.dsc | sort -V | tail -n 1)"
    folder="$sources/$(basename "$dsc" .dsc)"
    if [ ! -d "$folder" ]; then
        dpkg-source --no-check -x "$dsc" "$folder" >&2
    fi
    echo "$folder"
}
