// The program of the upward-call probe: it asks only the probe, which asks app.
namespace tvx {
int store_calls_up();
}

int main() {
    return tvx::store_calls_up();
}
