# Sourced by the Windows build's scripts: apt's source entries (deb-src) for the release, its
# updates and its security updates, so that `apt-get source` finds the versions the system's own
# packages are built from. Written (and apt's lists updated) when a suite apt installs from has
# no source entry.
quarvel_deb_src() {
    local binaries sources
    binaries=$(apt-get indextargets --format '$(CREATED_BY) $(RELEASE)' | awk '$1 == "Packages" {print $2}' | sort -u)
    sources=$(apt-get indextargets --format '$(CREATED_BY) $(RELEASE)' | awk '$1 == "Sources" {print $2}' | sort -u)
    if [ -n "$sources" ] && [ -z "$(comm -23 <(echo "$binaries") <(echo "$sources"))" ]; then
        return 0
    fi
    local codename
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    echo "windows: adding deb-src entries for $codename"
    printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s %s-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n\nTypes: deb-src\nURIs: http://deb.debian.org/debian-security\nSuites: %s-security\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
        "$codename" "$codename" "$codename" >/etc/apt/sources.list.d/quarvel-deb-src.sources
    apt-get update -q
}
