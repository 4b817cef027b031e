#!/usr/bin/python3
"""The owner's pages in a real browser (headless Chromium driven by
Selenium): two registers emulated by ecrsim, a closing made by
`vemo report --zero`, sales keyed on the emulator and booked by `vemo serve`,
and `vemo web` on a loopback port over that data folder.

Usage: browser_test.py VEMO ECRSIM CHARACTER_TABLE ARTICLES_SCRIPT
Screenshots of every page at 390x844 and 1366x768 go to $VEMO_SCREENSHOT_DIR
when it is set. Exit 77 (skipped) when Selenium or the browser is missing."""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

try:
    from selenium import webdriver
    from selenium.common.exceptions import NoSuchElementException, StaleElementReferenceException
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support import expected_conditions
    from selenium.webdriver.support.wait import WebDriverWait
except ImportError:
    print("python3-selenium is not installed: skipped")
    sys.exit(77)

PASSWORD = "owner's secret"
SIZES = [(390, 844), (1366, 768)]


class Station:
    """The emulator, the station selling and the pages, in a folder of their own."""

    def __init__(self, vemo, ecrsim, chr_file, articles_script):
        self.vemo = vemo
        self.folder = tempfile.mkdtemp(prefix="vemo-web-browser-")
        self.table = os.path.join(self.folder, "Articles.DBF")
        self.processes = []
        shutil.copy(chr_file, os.path.join(self.folder, "ecrprog.chr"))
        subprocess.run(["/usr/bin/python3", "-W", "ignore", articles_script, self.table], check=True)
        self.sim = self.start([ecrsim, "--registers", "2", "--folder", self.folder],
                              stdin=subprocess.PIPE)
        ports = os.path.join(self.folder, "Ports.txt")
        self.wait_for(lambda: os.path.exists(ports) and os.path.getsize(ports) > 0, 10,
                      "the emulator's ports")

    def start(self, args, **kwargs):
        process = subprocess.Popen(args, stdout=kwargs.pop("stdout", subprocess.PIPE),
                                   stderr=kwargs.pop("stderr", subprocess.DEVNULL), text=True,
                                   **kwargs)
        self.processes.append(process)
        return process

    @staticmethod
    def wait_for(check, seconds, what):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if check():
                return
            time.sleep(0.05)
        raise AssertionError("no " + what + " after " + str(seconds) + " s")

    def register(self, command):
        self.sim.stdin.write(command + "\n")
        self.sim.stdin.flush()

    def run(self, *args, stdin=None):
        return subprocess.run([self.vemo, "--data", self.folder] + list(args), input=stdin,
                              capture_output=True, text=True, timeout=60, check=True)

    def serve(self):
        said = os.path.join(self.folder, "serve.err")
        with open(said, "w", encoding="utf-8") as err:
            self.selling = self.start([self.vemo, "--data", self.folder, "serve", "--articles",
                                       self.table], stderr=err)

        def on_line():
            with open(said, encoding="utf-8") as log:
                told = log.read()
            return "register 1 on line" in told and "register 2 on line" in told
        # Keys typed before a register is on line go nowhere.
        self.wait_for(on_line, 15, "registers on line")

    def sell(self, ecr, code):
        """Keys a code on register ecr; returns once vemo serve has booked it."""
        self.register("keys %d %sI" % (ecr, code))
        line = self.selling.stdout.readline()
        if not line.startswith("sale\t%d\t%s" % (ecr, code)):
            raise AssertionError("vemo serve booked: " + repr(line))
        return time.monotonic()

    def web(self):
        self.pages = self.start([self.vemo, "--data", self.folder, "web", "--port", "0",
                                 "--articles", self.table])
        line = self.pages.stdout.readline()
        if "serving http://127.0.0.1:" not in line:
            raise AssertionError("vemo web said: " + repr(line))
        return line.split("serving ")[1].strip().rstrip("/")

    def audit(self):
        with open(os.path.join(self.folder, "audit.log"), encoding="utf-8") as log:
            return log.read()

    def stop(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
        shutil.rmtree(self.folder, ignore_errors=True)


def browser():
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu",
                     "--disable-dev-shm-usage", "--window-size=1366,768"):
        options.add_argument(argument)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def log_in(driver, password):
    """Types the password and sends it; returns once the answer is shown."""
    button = driver.find_element(By.ID, "login")
    driver.find_element(By.ID, "password").send_keys(password)
    button.click()
    WebDriverWait(driver, 10).until(expected_conditions.staleness_of(button))


def follow(driver, link):
    """Clicks a link; returns once the page it leads to is shown."""
    main = driver.find_element(By.TAG_NAME, "main")
    driver.find_element(By.LINK_TEXT, link).click()
    WebDriverWait(driver, 10).until(expected_conditions.staleness_of(main))


def total(driver):
    """Today's total as shown; empty while the page reloads."""
    try:
        return driver.find_element(By.ID, "total").text
    except (NoSuchElementException, StaleElementReferenceException):
        return ""


def text(driver):
    return driver.find_element(By.TAG_NAME, "main").text


def expect(condition, message):
    if not condition:
        raise AssertionError(message)


def shoot(driver, name):
    folder = os.environ.get("VEMO_SCREENSHOT_DIR")
    if not folder:
        return
    os.makedirs(folder, exist_ok=True)
    for width, height in SIZES:
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 1, "mobile": width < 600})
        driver.refresh()
        driver.save_screenshot(os.path.join(folder, "%s-%dx%d.png" % (name, width, height)))
    driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


def check_no_policy_errors(driver):
    for entry in driver.get_log("browser"):
        expect("Content Security Policy" not in entry["message"],
               "the browser refused something: " + entry["message"])


def main():
    if len(sys.argv) != 5:
        print(__doc__)
        return 2
    if not (os.path.exists("/usr/bin/chromium") and os.path.exists("/usr/bin/chromedriver")):
        print("chromium or chromium-driver is not installed: skipped")
        return 77
    station = Station(*sys.argv[1:])
    driver = None
    try:
        # A closing: the registers' own receipts, read and zeroed.
        station.register("receipt 1 MILK 1L            1.50")
        station.register("receipt 2 BREAD               2.50")
        station.run("report", "totals", "--ecr", "1,2", "--out",
                    os.path.join(station.folder, "z.txt"), "--zero", "--yes", "--timeout", "10")
        station.serve()
        station.sell(1, "8001234567890")  # Milk 1L, 1.50
        station.run("web", "passwd", stdin=PASSWORD + "\n")
        url = station.web()
        driver = browser()

        # No page without the password; a wrong one is refused and logged.
        driver.get(url + "/today")
        expect(driver.find_elements(By.ID, "password"), "no login form for /today")
        shoot(driver, "login")
        log_in(driver, "not the password")
        expect("Wrong password" in driver.find_element(By.ID, "problem").text,
               "a wrong password was not refused")
        expect('"web-login-failed"' in station.audit(), "the refusal is not in the audit log")
        time.sleep(1.1)  # the wait after one wrong password
        log_in(driver, PASSWORD)
        expect(driver.current_url.endswith("/today"),
               "not on today after logging in: " + driver.current_url + " " + text(driver))
        expect('"web-login"' in station.audit(), "the login is not in the audit log")

        # Today: the sale keyed, by hour and by register; a new one shows
        # within 2 s of its booking, the page following by itself.
        page = text(driver)
        expect(total(driver) == "1.50", "today's total: " + page)
        expect("Register 1" in page, "no register 1 on today: " + page)
        booked = station.sell(2, "8002000000011")  # Bread, 2.50
        Station.wait_for(lambda: total(driver) == "4.00", 2.0,
                         "new sale on today within 2 s")
        print("a sale showed on today %.2f s after its booking" % (time.monotonic() - booked))
        expect("Register 2" in text(driver), "no register 2 on today")
        shoot(driver, "today")

        # Closings: each register's first, its saved text and its PDF.
        follow(driver, "Closings")
        page = text(driver)
        expect("Register 1" in page and "Register 2" in page, "closings: " + page)
        shoot(driver, "closings")
        follow(driver, "text")
        report = driver.find_element(By.CSS_SELECTOR, "pre.report").text
        expect("T O T A L S" in report, "closing text: " + report)
        pdf = driver.find_element(By.LINK_TEXT, "As PDF").get_attribute("href")
        expect("/closings/pdf?ecr=1&n=1" in pdf, "PDF link: " + pdf)
        shoot(driver, "closing-text")

        # Articles: the top sellers and what runs out.
        follow(driver, "Articles")
        page = text(driver)
        expect("Milk 1L" in page and "Bread" in page, "top sellers: " + page)
        expect("Butter 250g" in page and "Coffee 250g" in page, "low stock: " + page)
        shoot(driver, "articles")

        # Station: the station running, its history, backup and audit trail.
        follow(driver, "Station")
        page = text(driver)
        for expected in ("running on this data folder", "readable", "register 2",
                         "the chain holds", "Last backup"):
            expect(expected in page, "station page lacks " + expected + ": " + page)
        shoot(driver, "station")
        check_no_policy_errors(driver)

        # Bad input: a clear page, and the server still there.
        driver.get(url + "/closings?ecr=9")
        expect("not a register" in text(driver), "bad register: " + text(driver))
        shoot(driver, "error")
        driver.get(url + "/today")
        expect(total(driver) == "4.00", "today after an error")
        print("the owner's pages: all checks passed")
        return 0
    finally:
        if driver:
            driver.quit()
        station.stop()


if __name__ == "__main__":
    sys.exit(main())
