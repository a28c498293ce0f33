#!/usr/bin/env bash
# Builds the magazine's page and runs its tests in headless Chromium and
# headless Firefox ESR.
#   tests/web/run.sh [native build whose content the page carries]
set -euo pipefail
cd "$(dirname "$0")/../.."
tools/setup.sh webtest
MRV_WEB_CONTENT="${1:-${MRV_WEB_CONTENT:-}}" tools/web.sh
cd tests/web
# The versions in package-lock.json, and no browser download: the tests run
# Debian's Chromium and Firefox ESR.
PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error
echo "page: $(stat -c %s ../../build/web/page/index.html) + $(stat -c %s ../../build/web/page/mrv.js) bytes (index.html + mrv.js)"
node --test page.test.mjs
# And in Firefox ESR, through WebDriver BiDi (touch and the accessibility
# tree are Chromium's alone).
MRV_BROWSER=firefox node --test page.test.mjs
