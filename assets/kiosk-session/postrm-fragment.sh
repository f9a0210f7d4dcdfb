# The kiosk session's part of urna's postrm: what `urna-operator kiosk session install` wrote.
# The autologin goes with the package: left behind, it would log the kiosk user in to whatever
# session the display manager falls back on once the kiosk session is gone. The rest goes on
# purge. The system user and group stay, as their files may (Debian keeps system users).
case "$1" in
    remove | purge)
        rm -f /etc/lightdm/lightdm.conf.d/50-urna-kiosk.conf
        ;;
esac
if [ "$1" = "purge" ]; then
    rm -f /etc/X11/xorg.conf.d/50-urna-kiosk.conf /etc/urna/kiosk-session.conf
    rmdir --ignore-fail-on-non-empty /etc/urna 2>/dev/null || true
fi
