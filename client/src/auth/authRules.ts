export type Strength = { points: number; label: 'Faible' | 'Moyen' | 'Fort'; color: string } | null;

export function passwordStrength(password: string): Strength {
  if (!password) return null;
  const points =
    Number(password.length >= 8) +
    Number(password.length >= 12) +
    Number(/[A-Z]/.test(password)) +
    Number(/[0-9]/.test(password)) +
    Number(/[^A-Za-z0-9]/.test(password));
  if (points <= 1) return { points, label: 'Faible', color: '#ed4245' };
  if (points <= 3) return { points, label: 'Moyen', color: '#faa61a' };
  return { points, label: 'Fort', color: '#3ba55c' };
}

/** Second-factor field: six-digit codes and hexadecimal backup codes with a dash. */
export function filterTotpInput(text: string): string {
  return text.replace(/[^0-9a-fA-F-]/g, '').slice(0, 9);
}

/** Only a path on this app is followed after sign-in; anything else lands on the friends page. */
export function redirectTarget(param: string | null): string {
  // "//host" and "/\host" are read by browsers as another site.
  return param && param.startsWith('/') && !/^\/[/\\]/.test(param) ? param : '/friends';
}

export function digitsOf(text: string): string[] {
  return text.replace(/\D/g, '').split('');
}
