# Environment shared by the run and test scripts (sourced).
# The browser engine refuses to run as root with its sandbox on; never turn it off otherwise.
if [[ $(id -u) -eq 0 ]]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi
export QT_LOGGING_RULES="${QT_LOGGING_RULES:-qt.webenginecontext.info=false;js=false}"
