# The kiosk session's part of urna's postinst (for the "configure" step): the kiosk's own system
# user and group. The user has no password and no login shell, so that the only way in is the
# display manager's autologin into the kiosk session. The group is the one that the operators'
# accounts join (adduser OPERATOR urna-kiosk) to work on the kiosk folder with urna-operator. The
# home folder, where the operator creates the kiosk folder, is the group's too, with the
# set-group-ID bit that keeps everything made in it the group's, and closed to others.
if [ "$1" = "configure" ]; then
    if ! getent passwd urna-kiosk >/dev/null; then
        adduser --quiet --system --group --home /var/lib/urna-kiosk \
            --shell /usr/sbin/nologin --gecos "urna voting kiosk" urna-kiosk
        chmod 2770 /var/lib/urna-kiosk
    fi
fi
