import { expect, test } from 'vitest';
import { QueryClientProvider } from '@tanstack/react-query';
import { act, render, screen } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { createQueryClient } from '../core/shell/queryClient';
import { mockService } from '../test/msw';
import { ActivityPanelHost } from './ActivityPanelHost';

const server = mockService();

test('the window event opens the panel, loading it then, and closes it again', async () => {
  const asked: string[] = [];
  server.use(
    http.get('/api/activity-feed', ({ request }) => {
      asked.push(new URL(request.url).search);
      return HttpResponse.json([]);
    }),
  );
  render(
    <QueryClientProvider client={createQueryClient()}>
      <ActivityPanelHost event="qn-test-toggle" />
    </QueryClientProvider>,
  );
  expect(screen.queryByRole('complementary')).not.toBeInTheDocument();
  expect(asked).toEqual([]);
  act(() => void window.dispatchEvent(new Event('qn-test-toggle')));
  expect(await screen.findByText('Aucune activité récente')).toBeInTheDocument();
  expect(asked).toEqual(['?limit=50']);
  act(() => void window.dispatchEvent(new Event('qn-test-toggle')));
  expect(screen.queryByRole('complementary')).not.toBeInTheDocument();
});
