# The kiosk session's part of urna's postinst (for the "configure" step): the kiosk's own system
# user and group. The user has no password and no login shell, so that the only way in is the
# display manager's autologin into the kiosk session. The group is the one that the operators'
# accounts join (adduser OPERATOR urna-kiosk) to work on the kiosk folder with urna-operator; the
# home folder, where the kiosk folder usually lies, is open to that group and closed to others.
if [ "$1" = "configure" ]; then
    if ! getent passwd urna-kiosk >/dev/null; then
        adduser --quiet --system --group --home /var/lib/urna-kiosk \
            --shell /usr/sbin/nologin --gecos "urna voting kiosk" urna-kiosk
        chmod 0750 /var/lib/urna-kiosk
    fi
fi
