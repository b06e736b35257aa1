import { DEMO_PASSWORD, mail, type Service } from './fixtures';

/** A demo user's calls to the local service, straight from the test (bearer token, as a program). */
export async function apiAs(service: Service, name: string) {
  const login = await fetch(`${service.url}/api/auth/login`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ email: mail(name), password: DEMO_PASSWORD }),
  });
  const { access_token: token, user } = (await login.json()) as { access_token: string; user: { id: string } };
  const call = async <T = unknown>(method: string, path: string, body?: unknown): Promise<T> => {
    const res = await fetch(`${service.url}/api${path}`, {
      method,
      headers: { authorization: `Bearer ${token}`, ...(body === undefined ? {} : { 'content-type': 'application/json' }) },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    if (!res.ok) throw new Error(`${method} ${path}: ${res.status} ${await res.text()}`);
    return (res.status === 204 ? null : await res.json()) as T;
  };
  return { call, userId: user.id };
}
